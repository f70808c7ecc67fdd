// The HUD of the shipped mission scene as a player meets it: the goal stated at the start, the
// medical kit's time bonus, the aiming mark through zooms, reloads, weapon switches and the car,
// hits and kills answered on the crosshair, the first kill's cut-scene handing back in sight of
// the HUD, the damage flash, a lost level saying why, the weapon picker and its switch lock,
// the ammunition crates, the back key in the level and in the menu.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/pref_keys.h"
#include "enemies/Enemy_AI.h"
#include "enemies/Enemy_Body.h"
#include "platform/anim/animator.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_weapons.h"
#include "platform/scene_render/components.h"
#include "platform/ui/selectable.h"
#include "play/Tutorial_Act.h"
#include "play/UIController.h"
#include "play/aim_mark.h"
#include "play/level_banner.h"
#include "play/player_health.h"
#include "player/GPButtonsHandler.h"
#include "player/UI_Controller.h"
#include "content/content_fixture.h"

namespace hf::test {
namespace {

constexpr const char* kGameplay = "HUD/Gameplay";
constexpr const char* kAim = "HUD/Gameplay/AimMark";
constexpr const char* kCamera = "PlayerCar/FPS Player/FPS Camera";
// The opening view hands over after 6 s; a little more and the car is in the player's hands.
constexpr double kIntroOver = 6.3;
// Climbing out of the car takes 1.5 s.
constexpr double kOut = 1.7;

class ShippedHud : public ContentTest {
 protected:
  ShippedHud() { prefs().set_string(pref_keys::setlanguage, "English"); }

  SceneObject* at(const std::string& path) {
    SceneObject* o = engine().find_path(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool active(const std::string& path) {
    const SceneObject* o = engine().find_path(path);
    return o != nullptr && o->active_in_hierarchy();
  }
  std::string text(const std::string& path) {
    SceneObject* o = at(path);
    const ui::Text* t = o != nullptr ? o->get_component<ui::Text>() : nullptr;
    return t != nullptr ? t->text : "<no text>";
  }
  std::vector<Json> events(std::string_view name) {
    std::vector<Json> out;
    for (const Json& line : engine().tracer().captured())
      if (line.value("event", "") == name) out.push_back(line);
    return out;
  }
  std::vector<std::string> sounds_since(size_t from) {
    std::vector<std::string> out;
    const auto& lines = engine().tracer().captured();
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].value("event", "") == "sound") out.push_back(lines[i].value("clip", ""));
    return out;
  }
  size_t mark() { return engine().tracer().captured().size(); }
  size_t count_since(std::string_view name, size_t from) {
    size_t n = 0;
    const auto& lines = engine().tracer().captured();
    for (size_t i = from; i < lines.size(); ++i) n += lines[i].value("event", "") == name ? 1 : 0;
    return n;
  }
  void frame() { engine().step(kFrame); }
  void key(std::string_view name) {
    services().input->press_key(name);
    frame();
    services().input->release_key(name);
    frame();
  }

  UIController* hud() { return hub().ref_UIController.get(); }
  GPButtonsHandler* switcher() { return hub().ref_gpButtonsHandler.get(); }
  UI_Controller* buttons() { return at("HUD")->get_component<UI_Controller>(); }
  FpsWeapons* weapons() { return at("FPSWeapons")->get_component<FpsWeapons>(); }
  float view_fov() { return at(kCamera)->get_component<scene::Camera>()->fov; }

  void play_level(int level = 1, int vehicle = 0) {
    // As the menus' loader does: a level before may have ended with time stopped.
    engine().set_time_scale(1.0f);
    start_level(1, level, vehicle);
    seconds(kIntroOver);
  }
  void get_out() {
    switcher()->Switch_Car_Control();
    seconds(kOut);
  }
  // A press of a hold button that the kit sees, then its release.
  void hold(void (UI_Controller::*down)(), void (UI_Controller::*up)()) {
    (buttons()->*down)();
    frame();
    (buttons()->*up)();
    frame();
  }
  void zoom() { hold(&UI_Controller::weapon_Zoom_Down, &UI_Controller::weapon_Zoom_UP); }
};

// The creature of the wave whose hit zone of `part` is nearest the root, or null.
SceneObject* zone_of(SceneObject& creature, Enemy_Body::Body_Type part) {
  std::vector<SceneObject*> todo{&creature};
  while (!todo.empty()) {
    SceneObject* o = todo.back();
    todo.pop_back();
    if (const Enemy_Body* b = o->get_component<Enemy_Body>(); b != nullptr && b->Selected_Body_Part == part) return o;
    for (const Transform* c : o->transform().children()) todo.push_back(&c->object());
  }
  return nullptr;
}

// Place among its siblings: widgets are drawn in this order.
size_t draw_order(const SceneObject& o) {
  const auto& siblings = o.transform().parent()->children();
  return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), &o.transform()) - siblings.begin());
}

std::vector<SceneObject*> creatures(Engine& engine) {
  std::vector<SceneObject*> out;
  for (SceneObject* root : engine.roots())
    if (const Enemy_AI* ai = root->get_component<Enemy_AI>(); ai != nullptr && ai->ref_enemyStatus != Enemy_AI::enemyStatus::death)
      out.push_back(root);
  return out;
}

TEST_F(ShippedHud, TheGoalIsStatedFromTheLevelDataInThePlayersLanguage) {
  struct Case {
    const char* language;
    int level;
    const char* goal;
    const char* picture;
  } cases[] = {{"French", 6, "Chassez 5 loups", "animal_wolf"}, {"English", 1, "Hunt 4 stags", "animal_stag"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    prefs().set_string(pref_keys::setlanguage, c.language);
    start_level(1, c.level, 0);
    seconds(1.0);
    // Stated over the opening view, before the controls come.
    EXPECT_TRUE(active("HUD/Banner/Box"));
    EXPECT_FALSE(active(kGameplay));
    EXPECT_EQ(text("HUD/Banner/Box/Text"), c.goal);
    EXPECT_EQ(at("HUD/Banner/Box/Icon")->get_component<ui::Image>()->sprite, c.picture);
  }
  seconds(kIntroOver - 1.0 + 3.5);
  EXPECT_TRUE(active("HUD/Banner/Box")) << "still there a moment into play";
  seconds(0.7);
  EXPECT_FALSE(active("HUD/Banner/Box"));
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

TEST_F(ShippedHud, AMedicalKitHealsAndBuysFifteenSecondsWhileTheBarIsDown) {
  prefs().set_int(pref_keys::Madikit, 2);
  play_level();
  hud()->damage_HealthBAR(30.0f);
  const double t0 = engine().time().time;
  const float time_left = hud()->oxygen_Value;
  ASSERT_TRUE(ui::click("HUD/Gameplay/Heal").ok());
  frame();
  EXPECT_TRUE(active("HUD/Gameplay/AnimatedTime"));
  EXPECT_EQ(text("HUD/Gameplay/AnimatedTime"), "15");
  EXPECT_EQ(prefs().get_int(pref_keys::Madikit, 0), 1);
  EXPECT_EQ(text("HUD/Gameplay/MedKits/Value"), "1");
  EXPECT_NEAR(hud()->health(), 0.95f, 1e-4f);
  seconds(1.1);
  EXPECT_FALSE(active("HUD/Gameplay/AnimatedTime"));
  // The last kit fills the bar and buys its 15 s too; with none left, and the bar full, a
  // press does nothing.
  ASSERT_TRUE(ui::click("HUD/Gameplay/Heal").ok());
  seconds(1.1);
  ASSERT_TRUE(ui::click("HUD/Gameplay/Heal").ok());
  seconds(1.1);
  EXPECT_EQ(prefs().get_int(pref_keys::Madikit, 0), 0);
  EXPECT_FLOAT_EQ(hud()->health(), 1.0f);
  const double spent = engine().time().time - t0;
  EXPECT_NEAR(hud()->oxygen_Value, time_left - spent + 30.0, 0.05);
}

TEST_F(ShippedHud, TheAimingMarkFollowsTheZoomThroughReloadsSwitchesAndTheCar) {
  play_level();
  const std::string crosshair = std::string(kAim) + "/Crosshair", scope = std::string(kAim) + "/Scope";
  const std::string ammo = std::string(kGameplay) + "/ShooterButtons/Ammo";
  const std::string knob = std::string(kGameplay) + "/CarButtons/SteeringWheel/Knob";
  auto expect_mark = [&](bool scoped, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(active(crosshair), !scoped);
    EXPECT_EQ(active(scope), scoped);
    EXPECT_FLOAT_EQ(view_fov(), scoped ? 18.0f : weapons()->zoomed() ? 30.0f : 60.0f);
  };
  // Driving: the wheel with its knob, no rounds, no aiming mark, no helicopter stick.
  EXPECT_TRUE(active(knob));
  EXPECT_FALSE(active(ammo));
  EXPECT_FALSE(active(kAim));
  EXPECT_FALSE(active(std::string(kGameplay) + "/HeliStick"));

  get_out();
  EXPECT_TRUE(active(ammo));
  expect_mark(false, "out of the car");
  zoom();
  EXPECT_TRUE(weapons()->zoomed());
  expect_mark(false, "the rifle zooms along its barrel");
  zoom();

  weapons()->select(1);
  frame();
  zoom();
  expect_mark(true, "the sniper rifle zooms through its scope");
  EXPECT_FALSE(at(std::string(kCamera) + "/Gun")->get_component<scene::MeshRenderer>()->enabled());
  ASSERT_TRUE(weapons()->fire());
  ASSERT_TRUE(weapons()->reload());
  frame();
  expect_mark(false, "a reload ends the zoom");
  EXPECT_TRUE(at(std::string(kCamera) + "/Gun")->get_component<scene::MeshRenderer>()->enabled());

  // The elephant gun, once bought, zooms through its scope too.
  weapons()->weapons[9].have = true;
  ASSERT_TRUE(weapons()->select(9));
  frame();
  zoom();
  EXPECT_EQ(weapons()->in_hand()->name, "elephant_gun");
  EXPECT_TRUE(active(scope));
  zoom();
  weapons()->select(1);
  weapons()->weapons[9].have = false;

  seconds(2.5);
  zoom();
  expect_mark(true, "zoomed again");
  hold(&UI_Controller::weapon_Switch_Down, &UI_Controller::weapon_Switch_UP);
  EXPECT_EQ(weapons()->current(), 0);
  expect_mark(false, "a weapon switch ends the zoom");

  weapons()->select(1);
  frame();
  zoom();
  switcher()->Switch_Car_Control();
  frame();
  EXPECT_FALSE(active(kAim));
  EXPECT_FLOAT_EQ(view_fov(), 60.0f);
  EXPECT_TRUE(active(knob));
  EXPECT_FALSE(active(ammo));
  get_out();
  expect_mark(false, "out again after getting in zoomed");
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

TEST_F(ShippedHud, ShotsThatLandAreMarkedAndTheFirstKillsCutSceneHandsBackInSightOfTheHud) {
  const size_t start = mark();
  play_level();
  EXPECT_EQ(sounds_since(start), (std::vector<std::string>{"button_click", "whistle_01"}))
      << "the first wave is whistled in";
  seconds(2.2);  // both stags of the first wave are out
  get_out();
  std::vector<SceneObject*> herd = creatures(engine());
  ASSERT_EQ(herd.size(), 2u);
  const std::string marker = std::string(kAim) + "/HitMarker";
  const auto* marker_image = at(marker)->get_component<ui::Image>();

  // A leg hit does no harm and gets no marker; a body hit bleeds and is marked white.
  SceneObject* legs = zone_of(*herd[0], Enemy_Body::Body_Type::Legs);
  SceneObject* head = zone_of(*herd[0], Enemy_Body::Body_Type::Head);
  ASSERT_NE(head, nullptr);
  if (legs != nullptr) {
    fps_detail::serve_hit(*legs, 35.0f, "rifle", legs->transform().position());
    EXPECT_FALSE(active(marker));
  }
  const size_t before_kill = mark();
  fps_detail::serve_hit(*head, 35.0f, "rifle", head->transform().position());
  EXPECT_TRUE(active(marker));
  EXPECT_GT(marker_image->color.g, 0.9f) << "white for a hit";
  EXPECT_NE(engine().find_path("Blood_Splash"), nullptr) << "blood where the hit hurt";
  seconds(0.4);
  EXPECT_FALSE(active(marker));
  for (int shot = 0; shot < 6 && events("creature_death").empty(); ++shot)
    fps_detail::serve_hit(*head, 35.0f, "rifle", head->transform().position());
  ASSERT_EQ(events("creature_death").size(), 1u);
  // The kill: a red marker, a word of praise, the count and the points popping up.
  frame();
  EXPECT_LT(marker_image->color.g, 0.5f) << "red for a kill";
  EXPECT_EQ(sounds_since(before_kill).front(), "vo_01");
  EXPECT_EQ(text("HUD/Gameplay/EnemiesLeft/Value"), "1/4");
  EXPECT_TRUE(active("HUD/Gameplay/AnimatedScore"));

  // The cut-scene is watched without the HUD; it hands back behind a cover that is gone
  // within a moment, under the counters and controls.
  frame();
  ASSERT_EQ(events("cutscene_start").size(), 1u);
  EXPECT_FALSE(active("HUD/Gameplay/HealthBack"));
  EXPECT_FALSE(active(kAim));
  seconds(4.5);
  ASSERT_EQ(events("cutscene_end").size(), 1u);
  EXPECT_TRUE(active("HUD/CutBlack"));
  const SceneObject* cover = at("HUD/CutBlack");
  const SceneObject* gameplay = at(kGameplay);
  EXPECT_LT(draw_order(*cover), draw_order(*gameplay)) << "drawn under the HUD";
  EXPECT_TRUE(active("HUD/Gameplay/HealthBack"));
  EXPECT_TRUE(active(std::string(kAim) + "/Crosshair"));
  seconds(0.3);
  EXPECT_LT(cover->get_component<ui::Image>()->fade_alpha(), 0.6f) << "fading out";
  seconds(0.4);
  EXPECT_FALSE(active("HUD/CutBlack"));

  // The second stag ends the wave; the next is whistled in with the next whistle.
  SceneObject* second = zone_of(*creatures(engine()).front(), Enemy_Body::Body_Type::Head);
  const size_t before_wave = mark();
  for (int shot = 0; shot < 6 && events("creature_death").size() < 2; ++shot)
    fps_detail::serve_hit(*second, 35.0f, "rifle", second->transform().position());
  ASSERT_EQ(events("creature_death").size(), 2u);
  const std::vector<std::string> heard = sounds_since(before_wave);
  EXPECT_NE(std::find(heard.begin(), heard.end(), "vo_02"), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "whistle_02"), heard.end());
}

TEST_F(ShippedHud, EveryStrikeFlashesTheNextPictureAndTheHunterCriesOutOncePerBurst) {
  play_level();
  const ui::Image* flash = at("HUD/DamageFlash")->get_component<ui::Image>();
  const size_t start = mark();
  std::vector<std::string> pictures;
  for (int strike = 0; strike < 4; ++strike) {
    hud()->damage_HealthBAR(5.0f);
    frame();
    EXPECT_TRUE(active("HUD/DamageFlash"));
    pictures.push_back(flash->sprite);
    seconds(0.7);
    EXPECT_FALSE(active("HUD/DamageFlash")) << "faded and gone before the next strike";
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{"damage_flash_0", "damage_flash_1", "damage_flash_2", "damage_flash_0"}));
  // The pain shows 2 s from the first strike; strikes meanwhile make no new cry.
  EXPECT_EQ(sounds_since(start), (std::vector<std::string>{"vo_death_01", "vo_death_02"}));
}

// Both HUD controllers change the player's health on the one bar: what the kit's damage took
// counts towards the strike that ends the level, and the bar shows the sum in the right band.
TEST_F(ShippedHud, TheKitsDamageAndACreaturesStrikesWearDownOneHealth) {
  play_level();
  get_out();
  FpsPlayer* player = at("PlayerCar/FPS Player")->get_component<FpsPlayer>();
  ASSERT_NE(player, nullptr);
  player->apply_damage(45.0f);
  EXPECT_NEAR(hud()->health(), 0.55f, 1e-4f) << "the referee sees the kit's damage";
  const ui::Image* bar = at("HUD/Gameplay/HealthBack/HealthBar")->get_component<ui::Image>();
  EXPECT_EQ(bar->color, PlayerHealth::kYellow);
  hud()->damage_HealthBAR(30.0f);
  EXPECT_NEAR(bar->fill_amount(), 0.25f, 1e-4f);
  EXPECT_EQ(bar->color, PlayerHealth::kRed);
  EXPECT_TRUE(events("level_failed").empty());
  player->apply_damage(10.0f);
  hud()->damage_HealthBAR(15.0f);
  seconds(2.2);
  EXPECT_TRUE(active("HUD/FailedPanel")) << "the strike that took the last of it lost the level";
}

TEST_F(ShippedHud, ALostLevelSaysWhyAndItsPanelTriesAgain) {
  auto expect_failed = [&](size_t since, const char* why) {
    ASSERT_TRUE(active("HUD/FailedPanel"));
    EXPECT_EQ(text("HUD/FailedPanel/Box/Reason"), why);
    const std::vector<std::string> heard = sounds_since(since);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "level_failed"), heard.end());
    EXPECT_EQ(engine().time_scale(), 0.0f);
  };
  play_level();
  size_t start = mark();
  hud()->oxygen_Value = 0.5f;
  seconds(0.9);
  expect_failed(start, "Time ran out");

  // The panel's buttons work while time stands still: the level starts over.
  ASSERT_TRUE(ui::click("HUD/FailedPanel/Box/Restart").ok());
  for (int i = 0; i < 12; ++i) frame();
  bool acted = false;
  for (const Json& e : events("button_acted"))
    acted = acted || (e.value("button", "") == "Restart" && e.value("by", "") == "GamePlayCanvasPanel");
  EXPECT_TRUE(acted);
  EXPECT_EQ(engine().time_scale(), 1.0f);
  seconds(kIntroOver);
  EXPECT_FALSE(active("HUD/FailedPanel"));
  EXPECT_GT(hud()->oxygen_Value, 200.0f) << "a new countdown";

  get_out();
  start = mark();
  hud()->damage_HealthBAR(100.0f);
  seconds(0.8);
  // The hunter falls: the controls go, the view sinks, the screen darkens.
  EXPECT_FALSE(active(kGameplay));
  EXPECT_TRUE(active("HUD/FailFade"));
  EXPECT_LT(at(kCamera)->transform().local_position().y, 1.5f);
  EXPECT_FALSE(active("HUD/FailedPanel"));
  seconds(1.2);
  expect_failed(start, "Your health ran out");
}

TEST_F(ShippedHud, TheWeaponPickerTakesTheWeaponShownAndTheSwitchWaitsTwoSeconds) {
  play_level();
  get_out();
  const std::string picker = std::string(kGameplay) + "/ShooterButtons/WeaponPicker";
  auto button = [&](int i) { return at(picker + "/W" + std::to_string(i))->get_component<ui::Selectable>(); };
  EXPECT_TRUE(active(picker + "/W0"));
  EXPECT_TRUE(button(1)->interactable) << "the sniper rifle is carried";
  EXPECT_FALSE(button(2)->interactable) << "the shotgun is not, until bought";

  ASSERT_TRUE(ui::click(picker + "/Next").ok());
  EXPECT_TRUE(active(picker + "/W1"));
  EXPECT_FALSE(active(picker + "/W0"));
  EXPECT_EQ(weapons()->current(), 0) << "stepping only shows";
  ASSERT_TRUE(ui::click(picker + "/W1").ok());
  frame();
  EXPECT_EQ(weapons()->current(), 1);
  const auto* vehicle_switch = at(std::string(kGameplay) + "/SwitchButton")->get_component<ui::Selectable>();
  EXPECT_FALSE(vehicle_switch->interactable);
  const size_t before = mark();
  key("F");
  seconds(1.6);
  EXPECT_EQ(count_since("player_leaving", before), 0u);
  EXPECT_EQ(switcher()->layout(), GPButtonsHandler::Layout::OnFootCar) << "the switch waits while it is greyed";
  seconds(0.5);
  EXPECT_TRUE(vehicle_switch->interactable);

  // Whichever way the weapon is changed, the picker turns to it.
  hold(&UI_Controller::weapon_Switch_Down, &UI_Controller::weapon_Switch_UP);
  frame();
  EXPECT_EQ(weapons()->current(), 0);
  EXPECT_TRUE(active(picker + "/W0"));
  EXPECT_FALSE(active(picker + "/W1"));
}

TEST_F(ShippedHud, AnAmmunitionCrateByTheStartShowsThePickUpButtonAndGivesRounds) {
  play_level();
  get_out();
  // Beside the crate, looking down at it.
  SceneObject* crate = at("Levels/World1/Pickups/AmmoCrate1");
  auto* player = at("PlayerCar/FPS Player")->get_component<FpsPlayer>();
  const glm::vec3 target = crate->transform().position() + glm::vec3(0.0f, 0.2f, 0.0f);
  player->transform().set_position(crate->transform().position() + glm::vec3(1.2f, 0.0f, 0.0f));
  const glm::vec3 eye = player->eye_position();
  const glm::vec3 d = target - eye;
  player->set_look(glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::atan2(d.y, glm::length(glm::vec2(d.x, d.z)))));
  frame();
  frame();
  const std::string pick = std::string(kGameplay) + "/ShooterButtons/PickUp";
  ASSERT_TRUE(active(pick));
  const int32_t reserve = weapons()->in_hand()->reserve_ammo;
  hold(&UI_Controller::invenotry_Pick_Down, &UI_Controller::invenotry_Pick_Up);
  frame();
  EXPECT_EQ(weapons()->in_hand()->reserve_ammo, reserve + 30);
  EXPECT_EQ(engine().find_path("Levels/World1/Pickups/AmmoCrate1"), nullptr) << "taken";
  frame();
  EXPECT_FALSE(active(pick));
}

TEST_F(ShippedHud, TheBackKeyPausesTheLevelAndResumesIt) {
  play_level();
  key("Escape");
  EXPECT_TRUE(active("HUD/PausePanel"));
  EXPECT_EQ(engine().time_scale(), 0.0f);
  seconds(0.5);
  EXPECT_TRUE(active("HUD/PausePanel")) << "a held key does not resume";
  key("Escape");
  seconds(0.2);
  EXPECT_EQ(engine().time_scale(), 1.0f);
  EXPECT_TRUE(at("HUD/PausePanel")->get_component<Animator>()->is_in_state("Pauser")) << "it slides out";
  seconds(0.5);
  EXPECT_FALSE(active("HUD/PausePanel"));
}

TEST_F(ShippedHud, InTheMenuTheBackKeyClosesTheSettingsAndEachDialogSlidesOutItself) {
  const SceneLoadResult r = engine().load_scene_now("Main_MenuS");
  ASSERT_TRUE(r.ok) << r.message();
  seconds(0.5);
  const std::string settings = "MenuCanvas/SettingDialog", exit = "MenuCanvas/ExitDialog";
  auto state = [&](const std::string& dialog) { return std::string(at(dialog)->get_component<Animator>()->current_state()); };

  auto open_and_close = [&](const std::string& opener, const std::string& dialog, const std::string& closer) {
    if (opener == "Escape") key("Escape");
    else EXPECT_TRUE(ui::click(opener).ok());
    seconds(0.6);
    ASSERT_TRUE(active(dialog));
    ASSERT_TRUE(ui::click(dialog + closer).ok());
    seconds(0.15);
  };
  // The settings seen once, then the exit dialog, then the settings again: their OK slides the
  // settings out, not the exit dialog seen last.
  open_and_close("MenuCanvas/MainMenu/Setting", settings, "/Box/OK");
  seconds(0.6);
  open_and_close("Escape", exit, "/Box/NO");
  EXPECT_EQ(state(exit), "exitr");
  seconds(0.6);
  open_and_close("MenuCanvas/MainMenu/Setting", settings, "/Box/OK");
  EXPECT_EQ(state(settings), "settingr");
  seconds(0.6);
  EXPECT_FALSE(active(settings));

  // The back key with the settings open closes them the same way.
  ASSERT_TRUE(ui::click("MenuCanvas/MainMenu/Setting").ok());
  seconds(0.6);
  key("Escape");
  seconds(0.15);
  EXPECT_EQ(state(settings), "settingr");
  seconds(0.6);
  EXPECT_FALSE(active(settings));
  EXPECT_FALSE(active(exit)) << "no exit dialog on top";
}

}  // namespace
}  // namespace hf::test
