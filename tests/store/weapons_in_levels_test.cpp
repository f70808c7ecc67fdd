// The store's weapons in the shipped game: what the store sells is what a level carries, the
// weapon chosen in the store is the one the level starts with, and every one of them fires.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/content_fixture.h"
#include "player/GPButtonsHandler.h"
#include "player/player_kit_hooks.h"
#include "player/UI_Controller.h"
#include "platform/kits/fps/fps_weapons.h"
#include "store/Store_Inventroy.h"
#include "store/weapon_table.h"
#include "support/game_fixture.h"

namespace hf::test {
namespace {

constexpr int kMagnum = 8;
constexpr int kElephantGun = 9;

class WeaponsInLevels : public ContentTest {
 protected:
  /// Presses the widget as a finger would and lets its 0.1 s action happen.
  void tap(std::string_view path) {
    const ui::ClickResult r = ui::click(path);
    ASSERT_TRUE(r.ok()) << path << ": " << r.message;
    seconds(0.15);
  }
  std::vector<Json> events(std::string_view name) {
    std::vector<Json> out;
    for (const Json& line : engine().tracer().captured())
      if (line["event"] == name) out.push_back(line);
    return out;
  }
  void buy_in_store(int weapon) {
    tap("MenuCanvas/Store/Panels/WeaponsPanel/W" + std::to_string(weapon));
    tap("MenuCanvas/Store/Detail/BuyObjects/Buy");
    tap("MenuCanvas/Store/BuyPopup/Box/OK");
  }
};

TEST_F(WeaponsInLevels, TheChosenWeaponStartsTheLevelAndEveryWeaponSoldFiresThere) {
  prefs().set_int("Gold", 4500);  // the Magnum and the elephant gun
  ASSERT_TRUE(engine().load_scene_now("Main_MenuS").ok);
  seconds(0.1);
  Store_Inventroy* store = hub().ref_Store_Inventory.get();
  ASSERT_NE(store, nullptr);
  std::vector<std::string> sold;  // the menu's store goes with its scene
  for (const auto& item : store->ref_Inventory_Types[Store_Inventroy::kWeaponsCategory].ref_Inventory_Sub_Types)
    sold.push_back(item.inventory_Sub_name);

  // Play, Next, then the two weapons not handed out are bought in the store and the last one
  // bought is the one taken into the level.
  tap("MenuCanvas/MainMenu/Play");
  tap("MenuCanvas/Levels/LevelRow/Next");
  buy_in_store(kMagnum);
  buy_in_store(kElephantGun);
  EXPECT_EQ(prefs().get_int("Gold", -1), 0);
  tap("MenuCanvas/Store/Detail/Continue");
  tap("MenuCanvas/Vehicles/Play");
  seconds(0.1);
  ASSERT_EQ(engine().active_scene(), "Mission1");

  const auto list = events("weapon_list");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["first"], kElephantGun) << "the weapon chosen in the store comes out first";
  EXPECT_EQ(list[0]["carried"].size(), sold.size()) << "every weapon the store sold is carried";

  seconds(7.3);  // the introduction hands over to the car
  GPButtonsHandler* gp = hub().ref_gpButtonsHandler.get();
  ASSERT_NE(gp, nullptr);
  gp->Switch_Car_Control();
  seconds(1.6);
  FpsWeapons* weapons = engine().find_path("FPSWeapons")->get_component<FpsWeapons>();
  ASSERT_EQ(weapons->current(), kElephantGun) << "leaving the car draws the chosen weapon";

  // Each item the store sells is the level's weapon at the same position, and it fires.
  UI_Controller* hud = engine().find_path("HUD")->get_component<UI_Controller>();
  ASSERT_EQ(weapons->weapons.size(), sold.size());
  for (size_t i = 0; i < sold.size(); ++i) {
    SCOPED_TRACE(sold[i]);
    const auto row = std::find_if(kWeaponTable.begin(), kWeaponTable.end(),
                                  [&](const WeaponRow& w) { return w.store_key == sold[i]; });
    ASSERT_NE(row, kWeaponTable.end());
    EXPECT_EQ(weapons->weapons[i].name, row->kit_name) << "the level lists the store's weapon here";
    ASSERT_TRUE(weapons->select(static_cast<int32_t>(i)));
    const size_t shots = events("shot").size();
    hud->weapon_Fire_Down();
    seconds(1.0 / 60.0);
    hud->weapon_Fire_UP();
    seconds(0.1);
    const auto fired = events("shot");
    ASSERT_EQ(fired.size(), shots + 1);
    EXPECT_EQ(fired.back()["weapon"], weapons->weapons[i].name);
  }
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

using FirstWeapon = GameTest;

TEST_F(FirstWeapon, TheChosenWeaponWhenCarriedElseTheVehiclesOwn) {
  Game_Controller& hub = Game_Controller::Instance();
  prefs().set_int("Weapon_Sub_Item3", 1);
  const struct {
    int car, chosen, first;
  } cases[] = {{0, 0, 0}, {3, 0, 1}, {0, 4, 3}, {3, 4, 3}, {0, kMagnum + 1, 0}, {3, kMagnum + 1, 1}};
  for (const auto& c : cases) {
    hub.active_Car_no = c.car;
    hub.active_weapon_no = c.chosen;
    EXPECT_EQ(player_kit_hooks::first_weapon(), c.first) << "car " << c.car << ", chosen " << c.chosen;
  }
  hub.active_Car_no = 0;
  hub.active_weapon_no = 0;
}

}  // namespace
}  // namespace hf::test
