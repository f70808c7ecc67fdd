// Screen history, the top bar and the back key, in the shipped menu scene.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menus/MainMenuUI.h"
#include "menus/TopBarUI.h"
#include "menus/UIScreens.h"
#include "menus/menu_fixture.h"
#include "platform/kits/ads/crosspromo_settings.h"
#include "platform/net/open_url.h"
#include "platform/scene_render/components.h"
#include "store/Store_Inventroy.h"

namespace hf::test {
namespace {

// Drives the menu's screen switching and checks the panel shown, the recorded history and what the
// top bar offers. Screens are changed by calling setScreen, by tapping buttons or by holding the
// back key; the UIScreens object in the hub keeps the screens left in screenList, so that Back can
// return to them. The position of a path in this array is its screen number: 0 is the main menu, 2
// the levels, 3 the store and 4 the coin packs. Later tests follow captions, the gold counter and
// links out of the menu.
constexpr const char* kScreenPaths[] = {"MenuCanvas/MainMenu", "MenuCanvas/Screen1",   "MenuCanvas/Levels",
                                        "MenuCanvas/Store",    "MenuCanvas/FreeCoins", "MenuCanvas/Vehicles",
                                        "MenuCanvas/Languages"};

class Navigation : public MenuTest {
 protected:
  void SetUp() override { open_menu(); }
  UIScreens& screens() { return *hub().ref_UIScreens.get(); }
  /// The one screen panel that is shown, or -1 when none or several are.
  int shown_screen() {
    int found = -1;
    // The 7 is the length of kScreenPaths and has to change with it.
    for (int i = 0; i < 7; ++i)
      if (shown(kScreenPaths[i])) {
        if (found >= 0) return -1;
        found = i;
      }
    return found;
  }
  std::vector<int32_t> history() { return screens().screenList; }
  bool exit_shown() { return shown("MenuCanvas/TopBar/Exit"); }
  bool back_shown() { return shown("MenuCanvas/TopBar/Back"); }
};

TEST_F(Navigation, StartsOnTheMainMenuWithExitInTheTopBar) {
  ASSERT_TRUE(hub().ref_UIScreens.alive());
  EXPECT_EQ(shown_screen(), 0);
  EXPECT_TRUE(exit_shown());
  EXPECT_FALSE(back_shown());
  EXPECT_TRUE(history().empty());
}

TEST_F(Navigation, BackWalksTheHistoryInReverse) {
  std::vector<int> seen;
  screens().setScreen(2);
  seen.push_back(shown_screen());
  screens().setScreen(3);
  seen.push_back(shown_screen());
  // The history is 0, 2 at this point. Back takes its last entry off and does not record the
  // screen it leaves, so the second press reaches 0 and empties the list.
  screens().BackPressed();
  seen.push_back(shown_screen());
  screens().BackPressed();
  seen.push_back(shown_screen());
  EXPECT_THAT(seen, ::testing::ElementsAre(2, 3, 2, 0));
  EXPECT_TRUE(history().empty());
}

TEST_F(Navigation, AScreenIsRecordedOnceWhereItWasFirstLeft) {
  for (int n : {2, 3, 4}) screens().setScreen(n);
  // Before this tap 4 is shown and the history is 0, 2, 3. Leaving 4 adds it, while 3 keeps its
  // old place although it is the screen now shown.
  tap("MenuCanvas/TopBar/Store");
  EXPECT_EQ(shown_screen(), 3);
  EXPECT_THAT(history(), ::testing::ElementsAre(0, 2, 3, 4));
  screens().BackPressed();
  EXPECT_EQ(shown_screen(), 4) << "Back returns to the screen left last, not to the one before the store";
}

TEST_F(Navigation, ShowingTheShownScreenRunsItsDisableAndEnableAgain) {
  screens().setScreen(2);
  frames(2);
  // 7 is only a marker: the enable step sets the level back to 1, and no frame is stepped before
  // the check, so it must run inside setScreen itself.
  hub().selected_Level = 7;
  screens().setScreen(2);
  EXPECT_EQ(hub().selected_Level, 1) << "the level screen's enable step ran again";
  EXPECT_THAT(history(), ::testing::ElementsAre(0));
  EXPECT_EQ(shown_screen(), 2);
}

TEST_F(Navigation, CloseUpScreensZoomTheCameraAndHomeScreensRestoreIt) {
  auto* cam = get<scene::Camera>("Showroom/MenuCamera");
  auto* anim = get<Animator>("Showroom/MenuCamera");
  const float home_fov = cam->fov;
  for (int n : {2, 3, 4, 5, 6}) {
    screens().setScreen(n);
    frames(1);
    EXPECT_FLOAT_EQ(cam->fov, UIScreens::kCloseUpFieldOfView) << "screen " << n;
    EXPECT_EQ(anim->current_state(), "testt") << "screen " << n;
  }
  screens().setScreen(0);
  frames(1);
  EXPECT_EQ(anim->current_state(), "camera 0");
  EXPECT_FLOAT_EQ(cam->fov, home_fov);
}

TEST_F(Navigation, ANumberWithNoPanelIsRefusedAndNothingMoves) {
  screens().setScreen(2);
  // 7 is the first number past the last panel. The history keeps its single 0, so a refused call
  // records nothing either.
  screens().setScreen(7);
  screens().setScreen(-1);
  EXPECT_EQ(shown_screen(), 2);
  EXPECT_THAT(history(), ::testing::ElementsAre(0));
}

TEST_F(Navigation, TheTopBarShowsExitExactlyOnTheMainMenu) {
  tap("MenuCanvas/MainMenu/Play");
  EXPECT_EQ(shown_screen(), 2);
  EXPECT_TRUE(back_shown());
  EXPECT_FALSE(exit_shown());
  tap("MenuCanvas/TopBar/Back");
  EXPECT_EQ(shown_screen(), 0);
  EXPECT_TRUE(exit_shown());
  EXPECT_FALSE(back_shown());
  tap("MenuCanvas/TopBar/IAP");
  EXPECT_EQ(shown_screen(), 4);
  EXPECT_TRUE(back_shown());
}

TEST_F(Navigation, TopBarStoreLeavesThePlayFlowAndLevelNextEntersIt) {
  MainMenuUI* menu = hub().ref_MainMenuUI.get();
  ASSERT_NE(menu, nullptr);
  tap("MenuCanvas/MainMenu/Play");
  tap("MenuCanvas/Levels/LevelRow/Next");
  EXPECT_EQ(shown_screen(), 3);
  EXPECT_TRUE(menu->isplaypressed);
  // The store panel is already shown, so only the flag can tell the play flow from a plain visit
  // to the store.
  tap("MenuCanvas/TopBar/Store");
  EXPECT_FALSE(menu->isplaypressed);
}

TEST_F(Navigation, TheResultDialogueSilencesTheTopBarButNotTheBackKey) {
  screens().setScreen(2);
  screens().setScreen(3);
  frames(2);
  // A static flag, so it outlives the test; the MenuTest constructor clears it for the next one.
  Constants::isDialougeScreen = true;
  const int before = clicks();
  // Calls the handler directly, past the widget layer, so it is ButtonClicked that must drop the
  // clicks. The wait after it covers the 0.1 s delay; without it a click that got through would be
  // missed.
  for (const char* b : {"Back", "Store", "IAP"}) hub().ref_TopBarUI->ButtonClicked(b);
  settle();
  EXPECT_EQ(shown_screen(), 3);
  EXPECT_EQ(clicks(), before) << "a dropped click makes no sound either";
  hold_back_key(true);
  frames(1);
  hold_back_key(false);
  settle();
  EXPECT_EQ(shown_screen(), 2);
}

TEST_F(Navigation, TheBackKeyActsOncePerPress) {
  for (int n : {2, 3, 4}) screens().setScreen(n);
  hold_back_key(true);
  // If every held frame counted, six frames would walk back past 3 instead of stopping there.
  frames(6);  // a phone's back press lasts several frames
  hold_back_key(false);
  frames(1);
  EXPECT_EQ(shown_screen(), 3);
}

TEST_F(Navigation, TheBackKeyOnTheMainMenuOpensTheExitDialogueWithOneClick) {
  const int before = clicks();
  hold_back_key(true);
  frames(1);
  hold_back_key(false);
  settle();
  EXPECT_TRUE(shown("MenuCanvas/ExitDialog"));
  EXPECT_EQ(shown_screen(), 0);
  EXPECT_EQ(clicks(), before + 1);
}

TEST_F(Navigation, TheGoldCounterFollowsEveryChangeInTheSameFrame) {
  EXPECT_EQ(text("MenuCanvas/TopBar/Gold"), "0");
  Store_Inventroy* store = hub().ref_Store_Inventory.get();
  ASSERT_NE(store, nullptr);
  store->Set_Total_Gold(250);
  // No frame is stepped between the store call and the check, so the counter must be updated
  // within the call itself.
  EXPECT_EQ(text("MenuCanvas/TopBar/Gold"), "250");
  store->Consume_Total_Gold(100);
  EXPECT_EQ(text("MenuCanvas/TopBar/Gold"), "150");
}

// A button's caption says where it leads: every "Get Coins" opens the coin packs, and "Store"
// is the store's alone.
TEST_F(Navigation, ButtonsOfOneCaptionLeadToOnePlace) {
  const std::string get_coins = table_text("en", "key_get_coins");
  auto leads_to_packs = [&](const std::string& button) {
    SCOPED_TRACE(button);
    EXPECT_EQ(text(button + "/Caption"), get_coins);
    tap(button);
    EXPECT_EQ(shown_screen(), 4);
  };
  leads_to_packs("MenuCanvas/TopBar/IAP");
  // Moves off the coin packs first; otherwise the next check could pass without the button doing
  // anything.
  screens().setScreen(5);
  frames(1);
  leads_to_packs("MenuCanvas/Vehicles/Store");
  screens().setScreen(3);
  frames(1);
  tap("MenuCanvas/Store/Tabs/Medikit");
  tap("MenuCanvas/Store/Detail/BuyObjects/Buy");  // no gold: the not-enough dialogue
  leads_to_packs("MenuCanvas/Store/Result/Box/NotEnough/Store");
  EXPECT_EQ(text("MenuCanvas/TopBar/Store/Caption"), table_text("en", "key_store"));
  tap("MenuCanvas/TopBar/Store");
  EXPECT_EQ(shown_screen(), 3);
}

// "More Games" (the top bar's and the main menu's) shows only with a promotion server set, and
// then both open the maker's page.
TEST_F(Navigation, MoreGamesShowsOnlyWithAPromotionServerAndBothButtonsDoTheSame) {
  // The destructor removes the variables when the test ends, so later tests load their menus
  // without a server. An earlier value is not restored; the check above needs them unset in the
  // first place.
  struct Server {
    Server() {
      setenv(kCrossPromoBaseEnv, "http://127.0.0.1:9", 1);
      setenv(kCrossPromoProbeEnv, "http://127.0.0.1:9/", 1);
    }
    ~Server() {
      unsetenv(kCrossPromoBaseEnv);
      unsetenv(kCrossPromoProbeEnv);
    }
  };
  const char* buttons[] = {"MenuCanvas/TopBar/MoreApps", "MenuCanvas/MainMenu/Game_Featured"};
  for (const char* b : buttons) EXPECT_FALSE(shown(b)) << b << ": no server, no button";
  Server server;
  // The menu from SetUp was built without the server, so it is loaded again now that the variables
  // are set.
  load("Main_MenuS");
  std::vector<std::string> opened;
  set_url_handler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  for (const char* b : buttons) {
    EXPECT_EQ(text(std::string(b) + "/Caption"), table_text("en", "key_more"));
    tap(b);
  }
  set_url_handler({});
  EXPECT_THAT(opened, ::testing::ElementsAre(TopBarUI::kMoreAppsLink, TopBarUI::kMoreAppsLink));
}

}  // namespace
}  // namespace hf::test
