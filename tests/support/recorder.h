#pragma once
// Test components that write what happened to them into one shared log, so a test can assert
// the exact order of hooks, calls and routine steps.

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace hf::test {

inline std::vector<std::string>& log() {
  static std::vector<std::string> lines;
  return lines;
}

/// Logs every hook as "<object>.<hook>".
class Recorder : public Component {
 public:
  static void reflect(Reflect<Recorder>& r) {
    r.field("label", &Recorder::label);
    r.method("Ping", &Recorder::Ping);
    r.method("Count", &Recorder::Count);
  }
  std::string label;
  int pings = 0;
  int counts = 0;
  void Ping() { ++pings; note("Ping"); }
  void Count(int32_t n) { counts += n; note("Count " + std::to_string(n)); }
  void note(const std::string& what) { log().push_back(name() + "." + what); }
  std::string name() const { return label.empty() ? object().name() : label; }

 protected:
  void on_created() override { note("created"); }
  void on_enabled() override { note("enabled"); }
  void on_first_run() override { note("first_run"); }
  void on_frame() override { note("frame"); }
  void on_disabled() override { note("disabled"); }
  void on_destroyed() override { note("destroyed"); }
};

/// An engine with the test data folders, stepping fixed frames.
struct TestEngine {
  explicit TestEngine(std::vector<std::string> build_list = {}) : engine(config(std::move(build_list))) {
    log().clear();
  }
  static Engine::Config config(std::vector<std::string> build_list) {
    Engine::Config c;
    c.scene_dirs = {std::string(HF_SOURCE_DIR) + "/tests/data/scenes"};
    c.template_dirs = {std::string(HF_SOURCE_DIR) + "/tests/data/templates"};
    c.build_list = std::move(build_list);
    return c;
  }
  /// Steps `n` frames of `dt` seconds.
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine.step(dt);
  }
  Engine engine;
};

}  // namespace hf::test
