#pragma once
// The menu scene as a player meets it: the shipped scenes (and the Menu* fixtures of
// tests/data/scenes), an empty in-memory preference store, a clock the test sets, silent
// audio that records every click, and an input service whose back key the test holds. Buttons are pressed through
// the widget layer exactly as a finger would, so a covered or hidden button is not pressed.

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/Constants.h"
#include "core/Game_Controller.h"
#include "menus/application_quit.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/kits/localisation/localisation.h"
#include "platform/locale/date_time.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "platform/input/input.h"
#include "platform/mainqueue/main_queue.h"
#include "support/game_rig.h"

namespace hf::test {

inline constexpr float kMenuFrame = 1.0f / 60.0f;

class MenuTest : public ::testing::Test, public GameRig {
 protected:
  MenuTest() : GameRig(config(), {.sounds = true, .input = true}, make_clock()) {
    Localisation::reset();
    Localisation::set_folder(std::string(HF_SOURCE_DIR) + "/assets/locales");
    engine().add_system(SystemPhase::Queue, "main queue", [](float) { main_queue().drain(); });
    application_quit::reset();
    Constants::isDialougeScreen = false;
    Constants::isValidPurchase = false;
  }

  static Engine::Config config() {
    Engine::Config c;
    c.scene_dirs = {std::string(HF_SOURCE_DIR) + "/tests/data/scenes", std::string(HF_SOURCE_DIR) + "/assets/scenes"};
    c.template_dirs = {std::string(HF_SOURCE_DIR) + "/tests/data/templates",
                       std::string(HF_SOURCE_DIR) + "/assets/templates"};
    c.build_list = {"Splash", "Main_MenuS", "Mission1", "Mission2", "Mission3"};
    return c;
  }

  TestClock& clock() { return static_cast<TestClock&>(*services().clock); }
  Game_Controller& hub() { return Game_Controller::Instance(); }

  /// Loads a scene by name and runs its first frame, failing the test with the loader's message.
  void load(const char* scene) {
    auto r = engine().load_scene_now(scene);
    ASSERT_TRUE(r.ok) << r.message();
    frames(1);
  }
  /// The menu scene after its managers have run.
  void open_menu() { load("Main_MenuS"); }

  /// Steps whole frames covering `seconds`, plus one for events landing on the boundary.
  void run(double seconds) { frames(static_cast<int>(seconds / kMenuFrame) + 1); }
  /// Long enough for a button's 0.1 s action to have happened.
  void settle() { run(0.15); }

  SceneObject* at(std::string_view path) {
    SceneObject* o = engine().find_path(path);
    EXPECT_NE(o, nullptr) << "no object at " << path;
    return o;
  }
  bool shown(std::string_view path) {
    SceneObject* o = at(path);
    return o != nullptr && o->active_in_hierarchy();
  }
  template <class T>
  T* get(std::string_view path) {
    SceneObject* o = at(path);
    T* c = o != nullptr ? o->get_component<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return c;
  }
  std::string text(std::string_view path) {
    auto* t = get<ui::Text>(path);
    return t != nullptr ? t->text : "<no text>";
  }
  /// Presses the widget at `path` as a finger would and lets its action happen.
  void tap(std::string_view path) {
    const ui::ClickResult r = ui::click(path);
    ASSERT_TRUE(r.ok()) << path << ": " << r.message;
    settle();
  }
  /// Presses without waiting for the action.
  ui::ClickResult press(std::string_view path) { return ui::click(path); }

  /// Button clicks heard so far.
  int clicks() const {
    int n = 0;
    for (const auto& e : audio().events()) n += e.kind == AudioEventKind::kOneShot && e.clip == "button_click";
    return n;
  }
  /// Captured trace lines of one event, oldest first.
  std::vector<Json> events(std::string_view name) {
    std::vector<Json> out;
    for (const Json& line : engine().tracer().captured())
      if (line["event"] == name) out.push_back(line);
    return out;
  }
  int gold() { return prefs().get_int("Gold", 0); }
  /// The shipped table's text for `key` in language `code`, with "{0}" filled by `argument`.
  static std::string table_text(const char* code, const std::string& key, const std::string& argument = {}) {
    std::ifstream in(std::string(HF_SOURCE_DIR) + "/assets/locales/" + code + ".json");
    std::string text = nlohmann::json::parse(in).value(key, std::string("<missing>"));
    if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, argument);
    return text;
  }

  /// Holds or lets go of the device back key (Escape), from the next frame on.
  void hold_back_key(bool held) {
    if (held)
      input().press_key("Escape");
    else
      input().release_key("Escape");
  }
 private:
  // The clock the test sets (clock()); the rig owns it, so it outlives the scene.
  static std::unique_ptr<Clock> make_clock() {
    return std::make_unique<TestClock>(*LocalDateTime::from_fields(2026, 3, 14, 9, 30, 0));
  }
};

}  // namespace hf::test
