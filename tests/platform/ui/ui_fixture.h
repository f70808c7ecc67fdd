#pragma once
// A fresh engine with a 1280x720 screen for each widget test, scenes given as JSON text, and a
// Target component whose named methods write what they were called with, so a test can assert
// exactly which bound calls a tap made.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "support/recorder.h"

namespace hf::test {

class Target : public Component {
 public:
  static void reflect(Reflect<Target>& r) {
    r.method("Ping", &Target::Ping)
        .method("Say", &Target::Say)
        .method("Add", &Target::Add)
        .method("Level", &Target::Level)
        .method("Flag", &Target::Flag)
        .method("Report", &Target::Report);
  }
  std::vector<std::string> calls;
  void Ping() { calls.push_back("Ping"); }
  void Say(const std::string& s) { calls.push_back("Say " + s); }
  void Add(int32_t n) { calls.push_back("Add " + std::to_string(n)); }
  void Level(float v) { calls.push_back("Level " + std::to_string(v)); }
  void Flag(bool b) { calls.push_back(std::string("Flag ") + (b ? "true" : "false")); }
  void Report(std::string what, int32_t n) { calls.push_back("Report " + what + " " + std::to_string(n)); }
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    ui::set_screen_size(1280, 720);
    ui::reset();
    ui::clear_sprite_sizes();
  }
  ~UiTest() override { ui::reset(); }

  Engine& engine() { return t_.engine; }
  void frames(int n, float dt = 1.0f / 60.0f) { t_.frames(n, dt); }
  SceneLoadResult load(const std::string& json) {
    return engine().load_scene_json(Json::parse(json), "UiTest", "ui_test.json");
  }
  /// Loads and fails the test with the loader's message if the scene is refused.
  void load_ok(const std::string& json) {
    const SceneLoadResult r = load(json);
    ASSERT_TRUE(r.ok) << r.message();
  }
  SceneObject& at(const char* path) {
    SceneObject* o = engine().find_path(path);
    if (o == nullptr) ADD_FAILURE() << "no object at " << path;
    return *o;
  }
  template <class T>
  T& get(const char* path) {
    T* c = at(path).get_component<T>();
    if (c == nullptr) ADD_FAILURE() << "no such component on " << path;
    return *c;
  }
  std::vector<std::string>& calls(const char* path = "Hub") { return get<Target>(path).calls; }
  /// Where the draw list puts each command, as "object path" strings in draw order.
  static std::vector<std::string> draw_sources(const ui::DrawList& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.source ? c.source->path() : "?");
    return out;
  }

 private:
  TestEngine t_;
};

}  // namespace hf::test
