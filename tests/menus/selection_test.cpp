// Mission, level and vehicle selection, and the mission picture carousel.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "localisation/Text_Handler.h"
#include "menus/Animal_Selection_Handler.h"
#include "menus/Mission_SelectionUI.h"
#include "menus/UIScreens.h"
#include "menus/car_selection_Handler.h"
#include "menus/change_Mission_Sprites.h"
#include "menus/menu_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

namespace hf::test {
namespace {

// Checks choosing and buying: missions and levels on the level screen, vehicles on the vehicle
// screen, with the outcome read from tile colours, panels, preferences and the hub. The Selection
// tests run in the shipped menu, where a preference that shapes the mission list has to be written
// before the scene is loaded again. One test compares the level count with the mission scene
// files, and the Alone tests build just the components they need in code. Missions and levels
// count from 1, vehicles and the entries handed to Click_Animal from 0.
constexpr const char* kMissions = "MenuCanvas/Levels/Missions";
constexpr const char* kRow = "MenuCanvas/Levels/LevelRow";
constexpr const char* kCars = "MenuCanvas/Vehicles";

class Selection : public MenuTest {
 protected:
  void SetUp() override { open_menu(); }
  void open_levels() {
    tap("MenuCanvas/MainMenu/Play");
    frames(1);
  }
  // The slash is added only when a part is given: mission(2) is the tile
  // MenuCanvas/Levels/Missions/Mission2, and mission(2, "Lock") is the same path with /Lock after
  // it.
  std::string mission(int n, const char* part = "") {
    return std::string(kMissions) + "/Mission" + std::to_string(n) + (*part ? "/" : "") + part;
  }
  std::string level(int n, const char* part = "") {
    return std::string(kRow) + "/Level" + std::to_string(n) + (*part ? "/" : "") + part;
  }
  glm::vec4 tile(const std::string& path) { return get<ui::Image>(path)->color; }
  Text_Handler::Text_Name animal_name() { return get<Text_Handler>(std::string(kRow) + "/AnimalName")->txt_Name; }
  std::string animal_picture() { return get<ui::Image>(std::string(kRow) + "/AnimalImage")->sprite; }
  void open_vehicles() {
    hub().ref_UIScreens->setScreen(5);
    frames(2);
  }
  std::string car(int i) { return std::string(kCars) + "/Tiles/Car" + std::to_string(i); }
};

TEST_F(Selection, AFreshPlayerHasOnlyTheFirstMissionOpen) {
  open_levels();
  EXPECT_EQ(hub().totalMissions, 3);
  EXPECT_FALSE(shown(mission(1, "Lock")));
  EXPECT_TRUE(shown(mission(2, "Lock")));
  EXPECT_TRUE(shown(mission(3, "Lock")));
}

TEST_F(Selection, AnOpenMissionIsChosenAndTheLevelRowShowsIt) {
  prefs().set_int("UnlockedMissions", 2);
  prefs().set_int("Mission2Levels", 4);
  load("Main_MenuS");
  open_levels();
  tap(mission(2));
  EXPECT_EQ(hub().selected_Mission, 2);
  EXPECT_EQ(hub().ref_UIScreens->current_Screen, 2);
  // With 4 levels open, level 1 is the chosen one and half grey, 2 to 4 are white, and 5 to 11 are
  // black.
  for (int n = 1; n <= 11; ++n)
    EXPECT_EQ(tile(level(n)), n == 1   ? glm::vec4(0.5f, 0.5f, 0.5f, 1)
                              : n <= 4 ? glm::vec4(1)
                                       : glm::vec4(0, 0, 0, 1))
        << "level " << n << " of mission 2 (4 open)";
}

TEST_F(Selection, AMissionCostingExactlyTheGoldIsBoughtButNotEntered) {
  // A mission is sold when the gold equals its price, unlike a vehicle, which needs more: 2000 -
  // 2000 leaves 0. The menu is not reloaded here, so the purchase has to use the gold as it stands
  // at the tap.
  prefs().set_int("Gold", 2000);  // mission 2's price
  open_levels();
  tap(mission(2));
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(prefs().get_int("UnlockedMissions", 0), 2);
  EXPECT_FALSE(shown(mission(2, "Lock")));
  EXPECT_TRUE(shown(std::string(kMissions) + "/Popup"));
  EXPECT_EQ(text(std::string(kMissions) + "/Popup/Heading"), table_text("en", "key_congratsh"));
  EXPECT_EQ(text(std::string(kMissions) + "/Popup/Message"), table_text("en", "key_mission_unlocked"));
  EXPECT_EQ(hub().selected_Mission, 1) << "bought, not entered";
  // The pop-up is closed first, since the widget layer does not press a covered button; the second
  // tap on the tile then enters the mission.
  tap(std::string(kMissions) + "/Popup/OK");
  tap(mission(2));
  EXPECT_EQ(hub().selected_Mission, 2);
}

TEST_F(Selection, ShortOfGoldAMissionStaysLockedAndThePopUpSaysSoInThePlayersLanguage) {
  prefs().set_int("Gold", 1999);
  prefs().set_string("setlanguage", "Dutch");
  load("Main_MenuS");
  open_levels();
  tap(mission(2));
  EXPECT_EQ(gold(), 1999);
  // A refused purchase writes nothing, so the key is still missing rather than holding 1.
  EXPECT_FALSE(prefs().has_key("UnlockedMissions"));
  EXPECT_TRUE(shown(mission(2, "Lock")));
  EXPECT_EQ(text(std::string(kMissions) + "/Popup/Heading"), table_text("nl", "key_not_enough_coins"));
  EXPECT_EQ(text(std::string(kMissions) + "/Popup/Message"), table_text("nl", "key_go_to_store_for_coins"));
}

TEST_F(Selection, BuyingTheThirdMissionOpensTheSecondToo) {
  prefs().set_int("Gold", 6000);
  open_levels();
  tap(mission(3));
  // The preference is a single number, the highest open mission, so writing 3 opens 2 as well.
  EXPECT_EQ(prefs().get_int("UnlockedMissions", 0), 3);
  EXPECT_TRUE(shown(mission(2, "Lock"))) << "the list is rebuilt only with the scene";
  load("Main_MenuS");
  open_levels();
  EXPECT_FALSE(shown(mission(2, "Lock")));
  EXPECT_FALSE(shown(mission(3, "Lock")));
}

TEST_F(Selection, ALockedLevelCanBeClickedButNotPlayed) {
  prefs().set_int("Mission1Levels", 3);
  open_levels();
  // press() steps no frame, so the checks up to the wait show what changes at once: highlight,
  // name, picture, colours and the Next button. Only the hub's level comes later.
  ASSERT_TRUE(press(level(4)).ok());
  EXPECT_TRUE(shown(level(4, "Highlight")));
  EXPECT_FALSE(shown(level(1, "Highlight")));
  EXPECT_EQ(animal_name(), Text_Handler::Text_Name::bear);
  EXPECT_EQ(animal_picture(), "animal_bear") << "the big picture is the level's animal";
  EXPECT_FALSE(shown(std::string(kRow) + "/Next"));
  // The chosen tile is half grey even when locked, so grey does not say whether a level can be
  // played; the missing Next button does.
  EXPECT_EQ(tile(level(4)), glm::vec4(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(tile(level(3)), glm::vec4(1));
  EXPECT_EQ(tile(level(5)), glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(hub().selected_Level, 1) << "the hub takes the level 0.1 s after the click";
  settle();
  EXPECT_EQ(hub().selected_Level, 4);
  tap(level(3));
  EXPECT_TRUE(shown(std::string(kRow) + "/Next"));
  EXPECT_EQ(animal_name(), Text_Handler::Text_Name::elephant);
  EXPECT_EQ(animal_picture(), "animal_elephant");
}

TEST_F(Selection, ShowingTheRowAgainKeepsItsHighlightButSelectsLevelOne) {
  prefs().set_int("Mission1Levels", 5);
  open_levels();
  tap(level(5));
  hub().ref_UIScreens->setScreen(0);
  open_levels();
  // The hub goes back to 1 when the level screen is shown again, while the row keeps 5 as its own
  // choice, so the highlight is not a way to read the selected level.
  EXPECT_EQ(hub().selected_Level, 1);
  EXPECT_TRUE(shown(level(5, "Highlight")));
  EXPECT_EQ(animal_picture(), "animal_giraffe") << "the picture follows the highlight";
}

TEST_F(Selection, AVehicleCostingExactlyTheGoldIsNotSold) {
  // Vehicles need gold above the price: 800 against 800 fails and nothing is taken, while 801 in
  // the next test leaves 1.
  prefs().set_int("Gold", 800);  // the legojeep's price
  open_vehicles();
  tap(car(1));
  EXPECT_EQ(hub().active_Car_no, 1) << "the hub takes a vehicle that is not owned";
  EXPECT_TRUE(shown(std::string(kCars) + "/BuyCar"));
  EXPECT_FALSE(shown(std::string(kCars) + "/Play"));
  tap(std::string(kCars) + "/BuyCar/Buy");
  EXPECT_TRUE(shown(std::string(kCars) + "/BuyPopup/Box/Fail"));
  EXPECT_FALSE(shown(std::string(kCars) + "/BuyPopup/Box/Success"));
  EXPECT_FALSE(shown(std::string(kCars) + "/BuyPopup/Box/Fail/Video"));
  EXPECT_EQ(gold(), 800);
  EXPECT_EQ(prefs().get_int("legojeep", 0), 0);
}

TEST_F(Selection, AVehicleCostingLessThanTheGoldIsBoughtAndCancelShowsPlay) {
  prefs().set_int("Gold", 801);
  open_vehicles();
  tap(car(1));
  tap(std::string(kCars) + "/BuyCar/Buy");
  EXPECT_TRUE(shown(std::string(kCars) + "/BuyPopup/Box/Success"));
  EXPECT_FALSE(shown(std::string(kCars) + "/BuyPopup/Box/Fail"));
  EXPECT_FALSE(shown("Showroom/Turntable/legojeep")) << "hidden behind the pop-up";
  EXPECT_EQ(gold(), 1);
  EXPECT_EQ(prefs().get_int("legojeep", 0), 1);
  // The bought vehicle stays hidden until the pop-up is closed; Cancel brings it back, with Play
  // shown and BuyCar hidden.
  tap(std::string(kCars) + "/BuyPopup/Box/Cancel");
  EXPECT_FALSE(shown(std::string(kCars) + "/BuyPopup"));
  EXPECT_TRUE(shown("Showroom/Turntable/legojeep"));
  EXPECT_TRUE(shown(std::string(kCars) + "/Play"));
  EXPECT_FALSE(shown(std::string(kCars) + "/BuyCar"));
  // Cancel colours the vehicles by ownership last, the shown one included.
  EXPECT_EQ(tile(car(1)), glm::vec4(1));
  EXPECT_EQ(tile(car(2)), glm::vec4(0, 0, 0, 1));
}

TEST_F(Selection, TheFirstVehicleIsOwnedFromTheStartAndPlayLoadsTheMission) {
  open_vehicles();
  EXPECT_EQ(prefs().get_int("jeep", 0), 1);
  EXPECT_TRUE(shown("Showroom/Turntable/jeep"));
  EXPECT_TRUE(shown("Showroom/ShowroomLight"));
  tap(car(0));
  ASSERT_TRUE(shown(std::string(kCars) + "/Play"));
  // press() instead of tap(), because Play leads on to the mission scene: the loading panel is
  // checked before a further frame can replace the menu.
  ASSERT_TRUE(press(std::string(kCars) + "/Play").ok());
  EXPECT_TRUE(shown("MenuCanvas/Loading"));
  EXPECT_FALSE(shown("Showroom/ShowroomLight"));
  EXPECT_FALSE(shown("Showroom/Turntable/jeep"));
  auto played = events("play_pressed");
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0]["vehicle"], 0);
}

TEST_F(Selection, AVehicleNumberOutsideTheListIsRefused) {
  open_vehicles();
  auto* cars = get<car_selection_Handler>(kCars);
  // Both calls bypass the tiles, so click_Car itself has to check its range; neither the component
  // nor the hub moves from 0.
  cars->click_Car(4);
  cars->click_Car(-1);
  EXPECT_EQ(cars->current_Car, 0);
  EXPECT_EQ(hub().active_Car_no, 0);
}

/// Levels of mission `n` in its shipped scene: the entry of its level controller's ref_modes.
int shipped_levels(int n, std::string& why) {
  const std::filesystem::path file = std::string(HF_SOURCE_DIR) + "/assets/scenes/Mission" + std::to_string(n) + ".json";
  std::ifstream in(file);
  if (!in) {
    why = file.string() + " is not shipped yet";
    return -1;
  }
  const Json scene = Json::parse(in);
  // The lambda returns a reference, so the fallback for an absent key has to outlive the call; a
  // temporary array would dangle.
  static const Json kNone = Json::array();
  auto list = [](const Json& o, const char* key) -> const Json& { return o.contains(key) ? o.at(key) : kNone; };
  std::string metas;
  // A std::function because the lambda calls itself by name. It visits the whole tree and leaves
  // in metas the path stored in ref_modes at index n, so mission 1 uses entry 1, not entry 0.
  std::function<void(const Json&, const std::string&)> walk = [&](const Json& o, const std::string& parent) {
    const std::string path = parent.empty() ? o.value("name", "") : parent + "/" + o.value("name", "");
    for (const Json& c : list(o, "components"))
      if (c.at("type") == "Scene_Controller") metas = c.at("fields").at("ref_modes").at(n).get<std::string>();
    for (const Json& child : list(o, "children")) walk(child, path);
  };
  // Builds each path from the root as Parent/Child and stops at the first match. The pointer
  // returned points into scene, which must stay alive and unchanged while it is used.
  std::function<const Json*(const Json&, const std::string&, const std::string&)> find =
      [&](const Json& o, const std::string& parent, const std::string& want) -> const Json* {
    const std::string path = parent.empty() ? o.value("name", "") : parent + "/" + o.value("name", "");
    if (path == want) return &o;
    for (const Json& child : list(o, "children"))
      if (const Json* f = find(child, path, want)) return f;
    return nullptr;
  };
  // Two passes: the path has to be known before the object it names can be searched for, and that
  // object may stand under an earlier root than the controller.
  for (const Json& root : scene.at("objects")) walk(root, "");
  for (const Json& root : scene.at("objects"))
    if (const Json* o = find(root, "", metas))
      for (const Json& c : list(*o, "components"))
        if (c.at("type") == "MissionMetas") return static_cast<int>(c.at("fields").at("ref_levelMetas").size());
  why = file.string() + " has no MissionMetas for mission " + std::to_string(n);
  return -1;
}

TEST_F(Selection, TheLevelRowListsAsManyLevelsAsEachMissionHolds) {
  // The unlock rule counts levels by the row, and the level controller plays them from the
  // mission scene: the two must agree or the last levels can never be opened or played.
  open_levels();
  for (int n = 1; n <= hub().totalMissions; ++n) {
    std::string why;
    const int levels = shipped_levels(n, why);
    if (levels < 0) GTEST_SKIP() << why;
    // The hub's count is not changed in this loop, so every mission must hold the same number of
    // levels as the one row.
    EXPECT_EQ(hub().totalLevels, levels) << "mission " << n;
  }
}

// ---------------------------------------------------------------------------------------------
// Components alone, in the smallest scene that shows them.

using Alone = MenuTest;

TEST_F(Alone, EntriesBeyondTheEleventhAnimalShowTheFirstAnimalsName) {
  SceneObject* row = engine().create_object("Row");
  SceneObject* name = engine().create_object("Name", row);
  name->add_component<ui::Text>();
  auto* label = name->add_component<Text_Handler>();
  auto* animals = row->add_component<Animal_Selection_Handler>();
  animals->animal_name = Ref<ui::Text>(name->get_component<ui::Text>());
  // Thirteen entries against eleven names: entry 10 is the last with its own name, and 11 and 12
  // fall back to stag.
  animals->ref_Animals_Details.resize(13);
  struct Case {
    int entry;  ///< 0-based
    Text_Handler::Text_Name shown;
  };
  for (const Case c : {Case{0, Text_Handler::Text_Name::stag}, Case{9, Text_Handler::Text_Name::kingkong},
                       Case{10, Text_Handler::Text_Name::dino}, Case{11, Text_Handler::Text_Name::stag},
                       Case{12, Text_Handler::Text_Name::stag}}) {
    animals->Click_Animal(c.entry);
    EXPECT_EQ(label->txt_Name, c.shown) << "entry " << c.entry + 1;
  }
  // Valid entries are 0 to 12. The last loop round chose 12, so that value staying shows the call
  // changed nothing.
  animals->Click_Animal(13);
  EXPECT_EQ(animals->current_level_Cliked, 12) << "an entry past the list is refused";
}

TEST_F(Alone, TheCarouselWrapsBothWays) {
  for (int count : {1, 3}) {
    SceneObject* root = engine().create_object("Carousel" + std::to_string(count));
    auto* carousel = root->add_component<change_Mission_Sprites>();
    std::vector<SceneObject*> pictures;
    for (int i = 0; i < count; ++i) {
      pictures.push_back(engine().create_object("P" + std::to_string(i), root));
      pictures.back()->set_active(false);
      carousel->mission_Sprites.push_back(pictures.back()->ref());
    }
    frames(1);
    auto shown_index = [&] {
      // Ends as -1 when no picture is active and -2 when several are, so neither can be taken for
      // a position.
      int found = -1;
      for (int i = 0; i < count; ++i)
        if (pictures[i]->active_self()) found = found == -1 ? i : -2;
      return found;
    };
    std::vector<int> seen{shown_index()};
    for (int i = 0; i < count + 1; ++i) {
      carousel->Next_button();
      seen.push_back(shown_index());
    }
    for (int i = 0; i < count + 1; ++i) {
      carousel->Back_button();
      seen.push_back(shown_index());
    }
    // With three pictures, four steps on from 0 give 1, 2, 0, 1 and four back give 0, 2, 1, 0, so
    // both ends are crossed. With one picture, every step stays at 0.
    if (count == 1)
      EXPECT_THAT(seen, ::testing::Each(0));
    else
      EXPECT_THAT(seen, ::testing::ElementsAre(0, 1, 2, 0, 1, 0, 2, 1, 0));
  }
}

}  // namespace
}  // namespace hf::test
