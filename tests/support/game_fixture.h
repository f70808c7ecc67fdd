#pragma once
// A fresh engine and an empty in-memory preference store for each game test: the state a
// player has on a fresh install.

#include <gtest/gtest.h>

#include "platform/core/services.h"
#include "platform/prefs/prefs.h"
#include "support/recorder.h"

namespace hf::test {

class GameTest : public ::testing::Test {
 protected:
  GameTest() : prefs_(Prefs::open_in_memory()) { services().prefs = &prefs_; }
  ~GameTest() override { services() = Services{}; }

  Prefs& prefs() { return prefs_; }
  Engine& engine() { return t_.engine; }
  void frames(int n, float dt = 1.0f / 60.0f) { t_.frames(n, dt); }
  /// Loads a fixture scene from tests/data/scenes, failing the test with the loader's message.
  void load(const char* scene) {
    auto r = engine().load_scene_now(scene);
    ASSERT_TRUE(r.ok) << r.message();
  }

 private:
  Prefs prefs_;
  TestEngine t_;
};

}  // namespace hf::test
