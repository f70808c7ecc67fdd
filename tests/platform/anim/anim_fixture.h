#pragma once
// An engine stepping 60 frames a second, scenes as JSON text, and a component that counts the
// animation events it receives.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/anim/clip_animation.h"
#include "support/recorder.h"

namespace hf::test {

class EventSink : public Component {
 public:
  static void reflect(Reflect<EventSink>& r) { r.method("Died", &EventSink::Died).method("Step", &EventSink::Step); }
  std::vector<std::string> heard;
  void Died() { heard.push_back("Died@" + std::to_string(engine().time().frame)); }
  void Step(int32_t foot) { heard.push_back("Step " + std::to_string(foot)); }
};

class AnimTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;
  Engine& engine() { return t_.engine; }
  /// Steps `seconds` of frames at 60 per second.
  void run(float seconds) { t_.frames(static_cast<int>(seconds * 60.0f + 0.5f), kDt); }
  SceneLoadResult load(const std::string& json) {
    return engine().load_scene_json(Json::parse(json), "AnimTest", "anim_test.json");
  }
  void load_ok(const std::string& json) {
    const SceneLoadResult r = load(json);
    ASSERT_TRUE(r.ok) << r.message();
  }
  template <class T>
  T& get(const char* path) {
    T* c = engine().find_path(path)->get_component<T>();
    if (c == nullptr) ADD_FAILURE() << "no such component on " << path;
    return *c;
  }

 private:
  TestEngine t_;
};

}  // namespace hf::test
