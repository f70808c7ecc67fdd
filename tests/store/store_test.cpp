// The economy and the store screens in the shipped menu scene: the first-run grants, the two
// ways to buy, the Continue rules and the result dialogue that holds the top bar.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menus/MainMenuUI.h"
#include "menus/UIScreens.h"
#include "menus/menu_fixture.h"
#include "store/Store_Inventroy.h"
#include "store/Store_ScreenUI.h"
#include "store/Store_Selection_Handler.h"
#include "store/Weapons_Screen.h"

namespace hf::test {
namespace {

// The tests work the menu's store through its widgets, or call the inventory directly, and read
// the outcome from the preferences and from what is shown. Two purchase paths share the gold
// balance: the weapon browser answers in BuyPopup, while the category purchase answers in the
// Result dialogue and raises Constants::isDialougeScreen, which the top bar obeys. How the store
// was entered matters too, since Continue depends on it. The last test leaves those widgets aside
// and builds a Weapons_Screen by hand.
constexpr const char* kStore = "MenuCanvas/Store";
constexpr int kWeapons = 10;  // in the shipped store
constexpr int kMagnum = 8;    // the first weapon not given away: 1500 gold
constexpr int kMagnumPrice = 1500;

class Store : public MenuTest {
 protected:
  void SetUp() override { open_menu(); }
  Store_Inventroy& inventory() { return *hub().ref_Store_Inventory.get(); }
  std::string at_store(const std::string& part) { return std::string(kStore) + "/" + part; }
  std::string weapon_tile(int i) { return at_store("Panels/WeaponsPanel/W" + std::to_string(i)); }
  /// The store as the top bar opens it (browsing).
  void browse() { tap("MenuCanvas/TopBar/Store"); }
  /// The store in the play flow: main menu, level selection, Next.
  void play_flow() {
    // Both this route and the top bar end on screen 3, but only this one makes Continue show when
    // an owned weapon is selected.
    tap("MenuCanvas/MainMenu/Play");
    tap("MenuCanvas/Levels/LevelRow/Next");
  }
  bool continue_shown() { return shown(at_store("Detail/Continue")); }
  // Looks at the dialogue object only. Constants::isDialougeScreen is separate state, so tests
  // that care about the top bar check it as well.
  bool dialogue_up() { return shown(at_store("Result")); }
};

TEST_F(Store, TheFirstStartGivesAMedikitAndTheFirstEightWeapons) {
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(prefs().get_int("Madikit", -1), 1);
  EXPECT_EQ(prefs().get_int("First_Time", -1), 1);
  EXPECT_EQ(gold(), 0);
  for (int i = 0; i < kWeapons; ++i) {
    const int expected = i < 8 ? 1 : 0;
    EXPECT_EQ(prefs().get_int("Weapon_Sub_Item" + std::to_string(i), 0), expected) << i;
    EXPECT_EQ(inventory().weapon_owned(i), expected == 1) << i;
  }
  browse();
  EXPECT_EQ(text(at_store("Kits/Count")), "1");
}

TEST_F(Store, ALaterStartGivesNoSecondMedikitButTheWeaponsAgain) {
  // Ownership is kept under numbered and named keys, and a purchase writes both kinds. One of each
  // is cleared here to show that the grant restores both.
  prefs().set_int("Weapon_Sub_Item3", 0);
  prefs().set_int("Weapon_Shotgun", 0);
  // Loading the scene again keeps the preferences, which makes this a later start and not a fresh
  // install.
  load("Main_MenuS");
  EXPECT_EQ(prefs().get_int("Madikit", -1), 1);
  EXPECT_EQ(prefs().get_int("Weapon_Sub_Item3", 0), 1);
  EXPECT_EQ(prefs().get_int("Weapon_Shotgun", 0), 1);
}

TEST_F(Store, AmountsAreAddedOnlyWhenPositiveAndEveryCallRefreshes) {
  int refreshes = 0;
  // The handler holds a reference to the local counter, so it must be disconnected before the test
  // returns. The checks up to there are EXPECTs, which do not leave the test early.
  const auto id = ActionHandler::ref_UpdateUI.connect([&] { ++refreshes; });
  inventory().Set_Total_Gold(-50);
  inventory().Set_Total_Gold(0);
  inventory().Consume_Total_Gold(-10);
  EXPECT_EQ(gold(), 0);
  inventory().Consume_Total_Gold(30);
  EXPECT_EQ(gold(), -30) << "the balance has no floor; purchases check it first";
  // Unlike Set_Total_Gold(), this applies a negative amount: the one granted kit plus -1 leaves 0.
  inventory().Set_Inventory("Madikit", -1);
  EXPECT_EQ(prefs().get_int("Madikit", -1), 0);
  ActionHandler::ref_UpdateUI.disconnect(id);
  // Three ignored amounts, the consumed 30 and the inventory change make five refreshes.
  EXPECT_EQ(refreshes, 5);
  // The balance is -30 here. A price equal to it passes and one gold more does not, so the rule is
  // price <= balance, even below zero.
  EXPECT_TRUE(inventory().isValidPurchase(-30));
  EXPECT_FALSE(inventory().isValidPurchase(-29));
}

TEST_F(Store, TheStoreOpensOnTheWeaponsTab) {
  browse();
  EXPECT_TRUE(shown(at_store("Panels/WeaponsPanel")));
  EXPECT_FALSE(shown(at_store("Panels/MedikitPanel")));
  // The open tab is the one whose button is switched off, so exactly one of the two can be tapped
  // at a time.
  EXPECT_FALSE(get<ui::Button>(at_store("Tabs/Weapons"))->interactable);
  EXPECT_TRUE(get<ui::Button>(at_store("Tabs/Medikit"))->interactable);
  tap(at_store("Tabs/Medikit"));
  EXPECT_TRUE(shown(at_store("Panels/MedikitPanel")));
  EXPECT_FALSE(shown(at_store("Panels/WeaponsPanel")));
  EXPECT_TRUE(get<ui::Button>(at_store("Tabs/Weapons"))->interactable);
  EXPECT_FALSE(get<ui::Button>(at_store("Tabs/Medikit"))->interactable);
}

TEST_F(Store, AWeaponCostingExactlyTheGoldIsBoughtInTheBrowser) {
  prefs().set_int("Gold", kMagnumPrice);
  browse();
  tap(weapon_tile(kMagnum));
  EXPECT_TRUE(shown(at_store("Detail/BuyObjects")));
  EXPECT_EQ(text(at_store("Detail/BuyObjects/Price")), "1500");
  EXPECT_FALSE(continue_shown());
  // The hub counts weapons from one, so tile 8 is stored as 9. Selecting a tile sets it even
  // before the weapon is bought.
  EXPECT_EQ(hub().active_weapon_no, kMagnum + 1);
  tap(at_store("Detail/BuyObjects/Buy"));
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(prefs().get_int("Weapon_Sub_Item8", 0), 1);
  EXPECT_EQ(prefs().get_int("Weapon_Magnum", 0), 1);
  EXPECT_TRUE(shown(at_store("BuyPopup/Box/Success")));
  EXPECT_FALSE(shown(at_store("BuyPopup/Box/Fail")));
  tap(at_store("BuyPopup/Box/OK"));
  EXPECT_FALSE(shown(at_store("BuyPopup")));
  EXPECT_FALSE(shown(at_store("Detail/BuyObjects"))) << "an owned weapon offers nothing to buy";
  EXPECT_EQ(get<ui::Image>(weapon_tile(kMagnum))->color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(Store, ShortOfGoldTheBrowserRefusesAndTakesNothing) {
  // One gold below the price. With the exact-price test above, this pins the limit from both
  // sides.
  prefs().set_int("Gold", kMagnumPrice - 1);
  browse();
  tap(weapon_tile(kMagnum));
  tap(at_store("Detail/BuyObjects/Buy"));
  EXPECT_EQ(gold(), kMagnumPrice - 1);
  EXPECT_EQ(prefs().get_int("Weapon_Magnum", 0), 0);
  EXPECT_TRUE(shown(at_store("BuyPopup/Box/Fail")));
  EXPECT_FALSE(shown(at_store("BuyPopup/Box/Success")));
}

TEST_F(Store, AMedikitIsBoughtThroughTheShownCategoryWithTwoClicks) {
  prefs().set_int("Gold", 400);
  browse();
  tap(at_store("Tabs/Medikit"));
  tap(at_store("Panels/MedikitPanel/K1"));  // three kits for 400
  EXPECT_EQ(text(at_store("Detail/BuyObjects/Price")), "400");
  const int before = clicks();
  // press() is used because tap() would also wait for the button's delayed action. The three
  // frames end before that action, and settle() then lets it finish.
  ASSERT_TRUE(press(at_store("Detail/BuyObjects/Buy")).ok());
  frames(3);
  EXPECT_EQ(gold(), 400) << "the purchase completes 0.1 s after the click";
  settle();
  EXPECT_EQ(clicks(), before + 2) << "the browser's click and the store screen's";
  EXPECT_EQ(gold(), 0);
  // The kit granted on the first start plus the three bought.
  EXPECT_EQ(prefs().get_int("Madikit", 0), 4);
  EXPECT_EQ(text(at_store("Kits/Count")), "4");
  EXPECT_TRUE(dialogue_up());
  EXPECT_TRUE(shown(at_store("Result/Box/Congrats")));
  EXPECT_FALSE(shown(at_store("Result/Box/NotEnough")));
  EXPECT_TRUE(Constants::isDialougeScreen);
}

TEST_F(Store, ShortOfGoldTheCategoryPurchaseOpensTheNotEnoughDialogue) {
  prefs().set_int("Gold", 100);
  browse();
  tap(at_store("Tabs/Medikit"));
  // No kit tile is tapped first: the tab already has one on offer, and it costs more than the 100
  // gold held.
  tap(at_store("Detail/BuyObjects/Buy"));
  settle();
  EXPECT_EQ(gold(), 100);
  EXPECT_EQ(prefs().get_int("Madikit", 0), 1);
  EXPECT_TRUE(shown(at_store("Result/Box/NotEnough")));
  EXPECT_FALSE(shown(at_store("Result/Box/NotEnough/Video")));
  EXPECT_FALSE(shown(at_store("Result/Box/Congrats")));
  tap(at_store("Result/Box/NotEnough/Store"));
  EXPECT_FALSE(dialogue_up());
  EXPECT_FALSE(Constants::isDialougeScreen);
  // Screen 4 is where the free-currency packs are offered.
  EXPECT_EQ(hub().ref_UIScreens->current_Screen, 4);
}

TEST_F(Store, TheCategoryPurchaseOfAWeapon) {
  browse();
  Store_ScreenUI* screen = hub().ref_Store_ScreenUI.get();
  ASSERT_NE(screen, nullptr);
  prefs().set_int("Gold", 5000);
  // The arguments are category and item, with category 1 holding the weapons. These direct calls
  // change the gold at once, without the wait a button press needs.
  inventory().ItemClicked(1, 0);  // owned, enough gold: nothing to sell, nothing said
  EXPECT_FALSE(dialogue_up());
  EXPECT_EQ(gold(), 5000);
  inventory().ItemClicked(1, 9);  // the elephant gun, 3000
  EXPECT_EQ(gold(), 2000);
  EXPECT_EQ(prefs().get_int("Weapon_Sub_Item9", 0), 1);
  EXPECT_EQ(prefs().get_int("Weapon_Elephant_Gun", 0), 1);
  EXPECT_TRUE(shown(at_store("Result/Box/Congrats")));
  // Closes the Congrats dialogue so that the next purchase has to open its own.
  screen->popUP_Status(false);
  // Gold is judged before ownership. With 5000 gold an owned weapon was passed over in silence;
  // with 10 gold the owned gun, priced at 3000, still brings up the not-enough dialogue.
  prefs().set_int("Gold", 10);
  inventory().ItemClicked(1, 9);  // owned now, too little gold: the not-enough dialogue
  EXPECT_TRUE(shown(at_store("Result/Box/NotEnough")));
  EXPECT_FALSE(Constants::isValidPurchase);
  inventory().ItemClicked(1, kWeapons);
  inventory().ItemClicked(7, 0);
  EXPECT_EQ(gold(), 10) << "items outside the lists are refused";
}

TEST_F(Store, ContinueShowsForAnOwnedWeaponOnlyInThePlayFlow) {
  play_flow();
  EXPECT_EQ(hub().ref_UIScreens->current_Screen, 3);
  EXPECT_TRUE(continue_shown());
  // Selecting a weapon that is not owned hides Continue within the same visit, and going back to
  // an owned one brings it back.
  tap(weapon_tile(kMagnum));
  EXPECT_FALSE(continue_shown());
  tap(weapon_tile(2));
  EXPECT_TRUE(continue_shown());
  tap(at_store("Detail/Continue"));
  EXPECT_EQ(hub().ref_UIScreens->current_Screen, 5);

  tap("MenuCanvas/TopBar/Store");
  EXPECT_FALSE(continue_shown()) << "the store entered from the top bar is browsing";
  tap(weapon_tile(2));
  EXPECT_FALSE(continue_shown());
}

TEST_F(Store, CancelInTheResultDialogueShowsContinueForAnOwnedWeaponEvenWhenBrowsing) {
  browse();
  ASSERT_FALSE(continue_shown());
  // This tries to buy the Magnum without selecting its tile, so weapon 0 stays selected, and
  // Cancel decides about Continue by that selection.
  inventory().ItemClicked(1, kMagnum);  // too little gold
  ASSERT_TRUE(dialogue_up());
  tap(at_store("Result/Box/NotEnough/Cancel"));
  EXPECT_FALSE(dialogue_up());
  EXPECT_TRUE(continue_shown()) << "weapon 0 is selected and owned";
}

TEST_F(Store, TheResultDialogueHoldsTheTopBarUntilItCloses) {
  browse();
  inventory().ItemClicked(1, kMagnum);
  ASSERT_TRUE(dialogue_up());
  for (const char* b : {"IAP", "Back", "Store"}) {
    // The top bar lies above the dialogue, so the press lands; the bar drops it.
    ASSERT_TRUE(press(std::string("MenuCanvas/TopBar/") + b).ok()) << b;
    // Waits out the button's delayed action; checked straight after the press, the screen would be
    // unchanged even if the bar had obeyed.
    settle();
    EXPECT_EQ(hub().ref_UIScreens->current_Screen, 3) << b;
  }
  tap(at_store("Result/Box/NotEnough/Cancel"));
  tap("MenuCanvas/TopBar/IAP");
  EXPECT_EQ(hub().ref_UIScreens->current_Screen, 4);
}

TEST_F(Store, LeavingTheStoreByTheBackKeyTakesTheDialogueAlong) {
  browse();
  inventory().ItemClicked(1, kMagnum);
  ASSERT_TRUE(Constants::isDialougeScreen);
  // Held for one frame and released for the next, so that the game sees a single complete press.
  hold_back_key(true);
  frames(1);
  hold_back_key(false);
  frames(1);
  EXPECT_EQ(hub().ref_UIScreens->current_Screen, 0);
  EXPECT_FALSE(Constants::isDialougeScreen) << "otherwise the top bar would stay dead";
  tap("MenuCanvas/TopBar/IAP");
  EXPECT_EQ(hub().ref_UIScreens->current_Screen, 4);
}

// ---------------------------------------------------------------------------------------------

TEST_F(Store, TheWeaponScreenSellsWhatTheGoldCoversAndOtherwiseSaysSo) {
  SceneObject* o = engine().create_object("WeaponScreen");
  SceneObject* dialog = engine().create_object("Dialog", o);
  // Starts hidden, so finding it active later proves that the click opened it.
  dialog->set_active(false);
  SceneObject* heading = engine().create_object("Heading", dialog);
  heading->add_component<ui::Text>();
  auto* screen = o->add_component<Weapons_Screen>();
  screen->IsPurchaseSuccesDialouge = dialog->ref();
  screen->DialougeHeadingText = Ref<ui::Text>(heading->get_component<ui::Text>());
  // Each row holds a name, a weapon number and a price. ButtonClicked() takes the row's position
  // but Get_Weapons() returns the weapon number, so row 1 gives 8.
  screen->ref_Weapons_Meta = {{"Pistol", 0, 0, ""}, {"Magnum", kMagnum, kMagnumPrice, ""}};
  prefs().set_int("Gold", kMagnumPrice - 1);
  screen->ButtonClicked(1);
  settle();
  EXPECT_TRUE(dialog->active_self());
  EXPECT_EQ(heading->get_component<ui::Text>()->text, table_text("en", "key_not_enough_coins"));
  EXPECT_EQ(gold(), kMagnumPrice - 1);
  // The dialogue is still open from the refusal, so the second result is told by its heading and
  // not by its being shown.
  prefs().set_int("Gold", kMagnumPrice);
  screen->ButtonClicked(1);
  settle();
  EXPECT_EQ(heading->get_component<ui::Text>()->text, table_text("en", "key_congratsh"));
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(prefs().get_int("Weapon_Magnum", 0), 1);
  EXPECT_EQ(screen->Get_Weapons(), kMagnum);
  screen->ButtonClicked(0);
  settle();
  EXPECT_EQ(screen->Get_Weapons(), 0) << "an owned weapon is chosen for free";
}

}  // namespace
}  // namespace hf::test
