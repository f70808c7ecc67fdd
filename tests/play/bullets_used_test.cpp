// The complete panel's "bullets used" is every shot the player fired in the level, whichever
// weapon fired it.

#include <gtest/gtest.h>

#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_weapons.h"
#include "play/play_fixture.h"

namespace hf::test {
namespace {

class BulletsUsed : public PlayTest {
 protected:
  // A shooter rig of the kit with a pistol and a bow, wired to the level as the mission scenes
  // wire theirs.
  void SetUp() override {
    start_level(1, 1);
    frames(1);
    ASSERT_NE(level(), nullptr);
    SceneObject* body = engine().create_object("Shooter");
    body->set_active(false);
    auto* player = body->add_component<FpsPlayer>();
    SceneObject* list = engine().create_object("ShooterWeapons");
    list->set_active(false);
    weapons = list->add_component<FpsWeapons>();
    weapons->player = Ref<FpsPlayer>(player);
    player->weapons = Ref<FpsWeapons>(weapons);
    FpsWeapon pistol;
    pistol.name = "pistol";
    pistol.fire_rate = 20.0f;
    FpsWeapon bow;
    bow.name = "bow";
    bow.kind = FpsWeapon::Kind::Arrow;
    weapons->weapons = {pistol, bow};
    weapons->draw_on_start = true;
    list->set_active(true);
    body->set_active(true);
    level()->ref_playerWeapon = list->ref();
    frames(1);
  }
  /// Fires the weapon in hand once, waiting out its fire rate first.
  void shoot() {
    frames(60);
    ASSERT_TRUE(weapons->fire());
  }
  FpsWeapons* weapons = nullptr;
};

TEST_F(BulletsUsed, EveryShotOfTheLevelIsCountedAndShownWhenItIsWon) {
  EXPECT_EQ(level()->total_bullets_used, 0);
  shoot();
  shoot();
  frames(1);
  EXPECT_EQ(level()->total_bullets_used, 2);
  ASSERT_TRUE(weapons->select(1));
  shoot();  // an arrow counts as well
  frames(1);
  EXPECT_EQ(level()->total_bullets_used, 3);
  hud()->GameCompleted();
  run(8.0);
  ASSERT_TRUE(shown("HUD/CompletePanel"));
  EXPECT_EQ(text_of("HUD/CompletePanel/Bullets"), "3");
}

}  // namespace
}  // namespace hf::test
