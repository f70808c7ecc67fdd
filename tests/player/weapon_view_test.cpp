// The weapon the on-foot player sees in hand: it follows the kit's weapon in hand, is away
// while driving or with nothing drawn, and kicks and flashes on each shot (bows do not flash).

#include <gtest/gtest.h>

#include <string>

#include "art/model_builder.h"
#include "art/props.h"
#include "core/pref_keys.h"
#include "player/weapon_view_handler.h"
#include "player_fixture.h"

namespace hf::test {
namespace {

// Where a weapon model marks its muzzle, read from the art itself.
glm::vec3 muzzle_of(const std::string& model) {
  const Model m = *art::make_prop(model);
  const std::vector<glm::vec3> pivots = art::rest_pivots(m);
  for (size_t i = 0; i < m.parts.size(); ++i)
    if (m.parts[i].name == "muzzle") return pivots[i];
  ADD_FAILURE() << model << " has no muzzle";
  return {};
}

const glm::vec3 kRest{0.2f, -0.19f, 0.32f};

// PlayerLevel's weapons are pistol, rifle, shotgun and bow; the last two are bought. The view
// model hangs under the first-person eye as in the mission scenes.
class InHand : public PlayerTest {
 protected:
  void SetUp() override {
    prefs().set_int(pref_keys::WeaponSubItem(2), 1);
    prefs().set_int(pref_keys::WeaponSubItem(3), 1);
    load(false);
    gun = engine().create_object("Gun", at("FPSPlayer/Eye"));
    gun->set_active(false);
    gun->transform().set_local_position(kRest);
    gun->transform().set_local_scale(glm::vec3(0.5f));
    mesh = gun->add_component<scene::MeshRenderer>();
    mesh->model = "rifle";
    flash = engine().create_object("Flash", gun);
    flash->set_active(false);
    flash->add_component<scene::MeshRenderer>()->model = "muzzle_flash";
    view = gun->add_component<Weapon_View_Handler>();
    view->ref_weapons = Ref<FpsWeapons>(weapons);
    view->ref_Flash = flash->ref();
    gun->set_active(true);
    frames(1);
  }
  void get_out() {
    gp->Switch_Car_Control();
    seconds(1.6f);
    ASSERT_EQ(gp->layout(), GPButtonsHandler::Layout::OnFootCar);
  }
  /// Seen on screen: drawn, in an active hierarchy.
  bool drawn() const { return mesh->active_and_enabled(); }
  void press(const char* button, float dt = 1.0f / 60.0f) {
    finger_down(5, std::string("HUD/ShooterButtons/") + button);
    frames(1, dt);
  }
  void release() {
    finger_up(5);
    frames(1);
  }

  SceneObject* gun = nullptr;
  SceneObject* flash = nullptr;
  scene::MeshRenderer* mesh = nullptr;
  Weapon_View_Handler* view = nullptr;
};

TEST_F(InHand, AwayWhileDrivingAndWithNothingDrawn) {
  EXPECT_FALSE(drawn()) << "driving";
  // The rig shown with its weapons running but nothing drawn yet.
  at("FPSPlayer")->set_active(true);
  at("FPSWeapons")->set_active(true);
  weapons->set_enabled(true);
  frames(2);
  ASSERT_EQ(weapons->current(), -1);
  EXPECT_FALSE(drawn());
  EXPECT_TRUE(view->shown_weapon().empty());
  // Leaving the car draws the first weapon.
  at("FPSPlayer")->set_active(false);
  at("FPSWeapons")->set_active(false);
  get_out();
  EXPECT_TRUE(drawn());
  EXPECT_EQ(view->shown_weapon(), "pistol");
  gp->Switch_Car_Control();
  frames(1);
  EXPECT_FALSE(drawn()) << "back in the car";
  // The weapons switched off while the rig stays shown (as a cut-scene may leave it).
  get_out();
  weapons->set_enabled(false);
  frames(1);
  EXPECT_FALSE(mesh->enabled());
  weapons->set_enabled(true);
  frames(1);
  EXPECT_TRUE(drawn());
}

TEST_F(InHand, TheModelFollowsSelectAndNext) {
  get_out();
  struct Step {
    const char* how;
    int select;  ///< Position to select, or -1 for the switch button (next weapon).
    const char* weapon;
  };
  const Step steps[] = {
      {"select the rifle", 1, "rifle"}, {"next", -1, "shotgun"},     {"next", -1, "bow"},
      {"next wraps", -1, "pistol"},     {"select the bow", 3, "bow"}, {"select the shotgun", 2, "shotgun"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.how);
    if (s.select >= 0) {
      ASSERT_TRUE(weapons->select(s.select));
      frames(1);
    } else {
      const int before = traced("weapon_selected");
      press("Switch");
      release();
      EXPECT_EQ(traced("weapon_selected"), before + 1) << "one weapon on per press";
    }
    ASSERT_NE(weapons->in_hand(), nullptr);
    EXPECT_EQ(weapons->in_hand()->name, s.weapon);
    const auto look = Weapon_View_Handler::look_of(s.weapon);
    ASSERT_TRUE(look);
    EXPECT_EQ(mesh->model, look->model);
    EXPECT_TRUE(drawn());
    const glm::vec3 d = flash->transform().local_position() - muzzle_of(mesh->model);
    EXPECT_LT(glm::length(d), 1e-5f) << "the flash waits at the new weapon's muzzle";
    EXPECT_FALSE(view->flash_shown());
  }
}

TEST_F(InHand, EveryListedWeaponHasAModel) {
  for (const char* w : {"rifle", "sniper", "shotgun", "smg", "pistol", "bow", "crossbow", "assault"}) {
    SCOPED_TRACE(w);
    const auto look = Weapon_View_Handler::look_of(w);
    ASSERT_TRUE(look);
    EXPECT_TRUE(art::make_prop(look->model).has_value());
  }
  EXPECT_FALSE(Weapon_View_Handler::look_of("laser"));
}

// The flash lasts 50 ms of game time whatever the frame rate.
class Flash : public InHand, public ::testing::WithParamInterface<float> {};

TEST_P(Flash, AShotFlashesAndKicksForAMoment) {
  const float dt = GetParam();
  get_out();
  const int shots = weapons->shots_fired();
  const glm::vec3 rest = gun->transform().local_position();
  press("Fire", dt);
  ASSERT_EQ(weapons->shots_fired(), shots + 1);
  EXPECT_TRUE(view->flash_shown()) << "drawn in the frame of the shot";
  EXPECT_FLOAT_EQ(view->kick(), 1.0f);
  EXPECT_LT(gun->transform().local_position().z, rest.z) << "kicked back";
  const glm::vec3 muzzle_dir = gun->transform().local_rotation() * glm::vec3(0, 0, 1);
  EXPECT_GT(muzzle_dir.y, 0.0f) << "muzzle tipped up";
  float elapsed = 0.0f;
  while (elapsed < 0.2f) {
    frames(1, dt);
    elapsed += dt;
    SCOPED_TRACE(elapsed);
    if (elapsed < Weapon_View_Handler::kFlashSeconds - 1e-3f) {
      ASSERT_TRUE(view->flash_shown());
    } else {
      EXPECT_FALSE(view->flash_shown());
      break;
    }
  }
  EXPECT_LT(elapsed, Weapon_View_Handler::kFlashSeconds + dt);
  finger_up(5);
  seconds(0.6f);
  EXPECT_EQ(view->kick(), 0.0f);
  EXPECT_LT(glm::length(gun->transform().local_position() - rest), 1e-5f) << "back at rest";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Flash, ::testing::Values(1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 144.0f),
                         [](const auto& info) { return std::to_string(static_cast<int>(1.0f / info.param + 0.5f)) + "fps"; });

TEST_F(InHand, BowsLooseWithoutAFlash) {
  get_out();
  ASSERT_TRUE(weapons->select(3));
  frames(1);
  const int shots = weapons->shots_fired();
  press("Fire");
  EXPECT_EQ(weapons->shots_fired(), shots + 1) << "the arrow went";
  EXPECT_FALSE(view->flash_shown());
  EXPECT_GT(view->kick(), 0.0f) << "the bow still twitches";
  frames(2);
  EXPECT_FALSE(view->flash_shown());
}

TEST_F(InHand, AShotWhileAwayDoesNotFlashOnReturn) {
  get_out();
  gun->set_active(false);
  weapons->fire();
  frames(1);
  gun->set_active(true);
  frames(1);
  EXPECT_FALSE(view->flash_shown());
  EXPECT_EQ(view->kick(), 0.0f);
}

}  // namespace
}  // namespace hf::test
