// The main menu's dialogues and the splash: settings, exit, free coins and the way from the
// splash to the menu.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menus/Setting_Screen.h"
#include "menus/Splash_settings.h"
#include "menus/menu_fixture.h"
#include "platform/anim/animator.h"
#include "platform/net/open_url.h"
#include "platform/ui/slider.h"

namespace hf::test {
namespace {

// Opens the main menu's dialogues by pressing their buttons and checks what they leave behind:
// panels shown or hidden, stored preferences, button pictures, audio events, opened links and the
// quit request. The Dialogs tests start in the loaded menu and step simulated frames, because a
// button acts 0.1 s after its click and a closing dialogue hides later still. The Splash tests
// load the splash scene themselves and follow it into the menu, then look at which managers came
// along.
constexpr const char* kSettings = "MenuCanvas/SettingDialog";

class Dialogs : public MenuTest {
 protected:
  void SetUp() override { open_menu(); }
  void open_settings() {
    tap("MenuCanvas/MainMenu/Setting");
    ASSERT_TRUE(shown(kSettings));
    run(0.4);  // the slide-in
  }
  /// The top bar hands Exit on to the main menu, which acts 0.1 s after it.
  void open_exit() {
    tap("MenuCanvas/TopBar/Exit");
    // tap() has already waited 0.15 s, enough for the top bar's step at 0.1 s but not for the main
    // menu's at about 0.2 s, so a second wait is needed.
    settle();
  }
  std::string picture(const char* path) { return get<ui::Image>(path)->sprite; }
};

TEST_F(Dialogs, EveryDialogueStartsHidden) {
  for (const char* d : {"SettingDialog", "ExitDialog", "FreeCoinsDialog", "DailyPanel", "RewardDialog"})
    EXPECT_FALSE(shown(std::string("MenuCanvas/") + d)) << d;
}

TEST_F(Dialogs, SoundTogglesBetweenOffAndOnWithItsPicture) {
  open_settings();
  const char* button = "MenuCanvas/SettingDialog/Box/Sound";
  EXPECT_EQ(picture(button), "toggle_on");
  tap(button);
  // The stored number runs against the picture: 1 is off and 0 is on. The default of -9 makes a
  // key that was never written fail both checks.
  EXPECT_EQ(prefs().get_int("SoundValue", -9), 1);
  EXPECT_EQ(picture(button), "toggle_off");
  tap(button);
  EXPECT_EQ(prefs().get_int("SoundValue", -9), 0);
  EXPECT_EQ(picture(button), "toggle_on");
}

TEST_F(Dialogs, MusicOffStopsTheMusicAndOnStartsItAgain) {
  open_settings();
  const char* button = "MenuCanvas/SettingDialog/Box/Music";
  auto count = [&](AudioEventKind kind) {
    int n = 0;
    for (const auto& e : audio().events()) n += e.kind == kind;
    return n;
  };
  const int stops = count(AudioEventKind::kStop);
  tap(button);
  EXPECT_EQ(prefs().get_int("MusicValue", -9), 1);
  EXPECT_EQ(picture(button), "toggle_off");
  EXPECT_GT(count(AudioEventKind::kStop), stops);
  // Marks the end of the audio log, so the search below sees only events that follow the second
  // tap and not an earlier start of the same clip.
  const size_t before = audio().events().size();
  tap(button);
  EXPECT_EQ(prefs().get_int("MusicValue", -9), 0);
  EXPECT_EQ(picture(button), "toggle_on");
  bool music_started = false;
  for (size_t i = before; i < audio().events().size(); ++i)
    music_started |= audio().events()[i].kind == AudioEventKind::kPlay && audio().events()[i].clip == "menu_music_loop";
  EXPECT_TRUE(music_started);
}

TEST_F(Dialogs, TheSliderShowsTheStoredSensitivityAndStoresEveryMove) {
  // Written after the menu has loaded, so a value read only while the menu was loading would not
  // pass.
  prefs().set_float("Rotation_Sensitivity", 0.8f);
  open_settings();
  auto* slider = get<ui::Slider>("MenuCanvas/SettingDialog/Box/Sensitivity");
  EXPECT_FLOAT_EQ(slider->value(), 0.8f);
  slider->set_value(0.3f);
  EXPECT_FLOAT_EQ(prefs().get_float("Rotation_Sensitivity", -1.0f), 0.3f);
  // A finger dragging to the start of the track stores the slider's minimum.
  const ui::ScreenRect r = ui::rect_of(slider->object());
  ui::pointer(1, {r.x + 1.0f, r.y + r.height / 2}, ui::PointerPhase::kDown);
  ui::pointer(1, {r.x + 1.0f, r.y + r.height / 2}, ui::PointerPhase::kUp);
  // The press lands one unit inside the left edge, so the value may lie slightly above the
  // minimum; hence the tolerance.
  EXPECT_NEAR(prefs().get_float("Rotation_Sensitivity", -1.0f), slider->min_value, 0.01f);
}

TEST_F(Dialogs, OkSlidesTheSettingsOutAndHidesThemHalfASecondLater) {
  open_settings();
  tap("MenuCanvas/SettingDialog/Box/OK");
  EXPECT_EQ(get<Animator>(kSettings)->current_state(), "settingr");
  // Counted from the click, tap() ends at 0.15 s and this run at 0.45 s, before the hiding at
  // about 0.6 s; the next run ends at 0.75 s, after it.
  run(0.3);
  EXPECT_TRUE(shown(kSettings));
  run(0.3);
  EXPECT_FALSE(shown(kSettings));
}

TEST_F(Dialogs, EveryOpeningOfTheFreeCoinsDialoguePays) {
  for (int i = 1; i <= 3; ++i) {
    tap("MenuCanvas/MainMenu/FreeCoins");
    EXPECT_TRUE(shown("MenuCanvas/FreeCoinsDialog/Box/Congrats"));
    EXPECT_FALSE(shown("MenuCanvas/FreeCoinsDialog/Box/Failed"));
    EXPECT_EQ(gold(), 100 * i);
    EXPECT_EQ(text("MenuCanvas/TopBar/Gold"), std::to_string(100 * i));
    tap("MenuCanvas/FreeCoinsDialog/Box/BACK");
    EXPECT_FALSE(shown("MenuCanvas/FreeCoinsDialog"));
  }
}

TEST_F(Dialogs, ExitYesQuitsAndNoClosesTheDialogue) {
  open_exit();
  ASSERT_TRUE(shown("MenuCanvas/ExitDialog"));
  tap("MenuCanvas/ExitDialog/Box/NO");
  run(0.6);
  EXPECT_FALSE(shown("MenuCanvas/ExitDialog"));
  EXPECT_FALSE(application_quit::requested());
  open_exit();
  tap("MenuCanvas/ExitDialog/Box/YES");
  EXPECT_TRUE(application_quit::requested());
}

TEST_F(Dialogs, AFeaturedGameOpensItsStorePage) {
  std::vector<std::string> opened;
  set_url_handler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  open_exit();
  EXPECT_EQ(get<ui::Image>("MenuCanvas/ExitDialog/Box/Game1")->sprite, "hot_game_1");
  tap("MenuCanvas/ExitDialog/Box/Game1");
  // The handler holds a reference to the local list, so it is removed before the ASSERT below,
  // which could return early and leave it installed.
  set_url_handler({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_THAT(opened[0], ::testing::HasSubstr("junglerally"));
}

TEST_F(Dialogs, ButtonsActOneTenthOfASecondAfterTheirClick) {
  // press() steps no frames, so the 3 frames below end 0.05 s after the click and the run after
  // them reaches 0.15 s.
  ASSERT_TRUE(press("MenuCanvas/MainMenu/Setting").ok());
  frames(3);
  EXPECT_FALSE(shown(kSettings));
  run(0.1);
  EXPECT_TRUE(shown(kSettings));
}

// ---------------------------------------------------------------------------------------------

using Splash = MenuTest;

TEST_F(Splash, FillsItsBarFrameByFrameAndThenOpensTheMenu) {
  load("Splash");
  auto* bar = get<ui::Image>("SplashCanvas/Bar");
  // Starts at 1 because load() has already run the scene's first frame; the limit of 400 ends the
  // loop if the menu never comes.
  int frames_to_menu = 1;
  float last_fill = bar->fill_amount();
  while (engine().active_scene() == "Splash" && frames_to_menu < 400) {
    frames(1);
    ++frames_to_menu;
    // The bar belongs to the splash scene, so it is not read once another scene is active.
    if (engine().active_scene() != "Splash") break;
    EXPECT_GE(bar->fill_amount(), last_fill);
    last_fill = bar->fill_amount();
  }
  ASSERT_EQ(engine().active_scene(), "Main_MenuS");
  // 0.006 a frame: the bar is full after 167 frames and the menu loads at the end of the next.
  EXPECT_NEAR(frames_to_menu, 1.0 / Splash_settings::kFillPerFrame + 2, 2);
  int jingles = 0;
  for (const auto& e : audio().events()) jingles += e.kind == AudioEventKind::kOneShot && e.clip == "level_complete";
  EXPECT_EQ(jingles, 1);
}

TEST_F(Splash, ItsManagersLiveOnInTheMenuAndTheMenuCopiesGo) {
  load("Splash");
  const Constants* settings = hub().ref_Constants.get();
  // Without this, two null pointers would compare equal below and prove nothing.
  ASSERT_NE(settings, nullptr);
  run(3.5);
  ASSERT_EQ(engine().active_scene(), "Main_MenuS");
  EXPECT_EQ(hub().ref_Constants.get(), settings);
  int copies = 0;
  for (SceneObject* root : engine().roots()) copies += root->get_component<Constants>() != nullptr;
  EXPECT_EQ(copies, 1);
  EXPECT_TRUE(shown("MenuCanvas/MainMenu"));
}

}  // namespace
}  // namespace hf::test
