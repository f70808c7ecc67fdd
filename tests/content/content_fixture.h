#pragma once
// The shipped assets in an engine set up as the game's headless start sets it up: the scene
// and template folders and build list of assets/, an in-memory preference store, the clip
// library, silent audio heard from the camera on screen, a physics world with the world step,
// and an input service latched every frame with its touches handed to the widgets, and the
// device clock. Log lines are captured so a test can
// insist that loading and playing a shipped scene warns about nothing.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/audio_source/audio_mix.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/locale/date_time.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"
#include "platform/scene_render/components.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui.h"
#include "platform/world/world.h"
#include "support/game_rig.h"

namespace hf::test {

inline const std::filesystem::path kAssets = std::filesystem::path(HF_SOURCE_DIR) / "assets";
inline constexpr float kFrame = 1.0f / 60.0f;

inline std::vector<std::string> shipped_build_list() {
  std::ifstream in(kAssets / "scenes" / "build_list.json");
  std::vector<std::string> names;
  const Json list = Json::parse(in);
  for (const auto& n : list.at("scenes")) names.push_back(n.get<std::string>());
  return names;
}

class ContentTest : public ::testing::Test, public GameRig {
 protected:
  ContentTest()
      : GameRig(config(), {.sounds = true, .physics = true, .input = true}, std::make_unique<SystemClock>()),
        log_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(512)),
        previous_logger_(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("content", log_);
    logger->set_level(spdlog::level::info);
    logger->set_pattern("%l %v");
    spdlog::set_default_logger(logger);
    install_audio_mix(engine(), [] {
      const scene::Camera* c = scene::Camera::on_screen();
      return c != nullptr ? &c->object() : nullptr;
    });
    engine().add_system(SystemPhase::Late, "silent audio clock", [this](float) {
      audio().advance(engine().time().unscaled_delta);
    });
  }
  ~ContentTest() override { spdlog::set_default_logger(previous_logger_); }

  static Engine::Config config() {
    Engine::Config c;
    c.scene_dirs = {kAssets / "scenes"};
    c.template_dirs = {kAssets / "templates"};
    c.build_list = shipped_build_list();
    return c;
  }

  Game_Controller& hub() { return Game_Controller::Instance(); }
  void seconds(double s) {
    for (int i = 0, n = static_cast<int>(s / kFrame + 0.5); i < n; ++i) engine().step(kFrame);
  }

  /// Chooses a level as the menus would (or a direct start does) and loads its mission with
  /// time running, as the loader does (an end panel of a level before stopped it).
  void start_level(int mission, int level, int vehicle) {
    engine().set_time_scale(1.0f);
    hub().totalMissions = 3;
    hub().totalLevels = 11;
    hub().selected_Mission = mission;
    hub().selected_Level = level;
    hub().active_Car_no = vehicle;
    const SceneLoadResult r = engine().load_scene_now("Mission" + std::to_string(mission));
    ASSERT_TRUE(r.ok) << r.message();
  }

  /// Every captured line at warning level or above.
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const std::string& line : log_->last_formatted())
      if (line.rfind("warning", 0) == 0 || line.rfind("error", 0) == 0 || line.rfind("critical", 0) == 0)
        out.push_back(line);
    return out;
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "  " + l + "\n";
    return s;
  }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> log_;
  std::shared_ptr<spdlog::logger> previous_logger_;
};

}  // namespace hf::test
