// Getting out of a car that has rolled over: the shooter steps out beside it onto the ground,
// as out of a car standing upright, instead of into the ground (where it used to fall for
// ever) or into the air.

#include <cmath>

#include <gtest/gtest.h>

#include "content/content_fixture.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/world/collider.h"
#include "player/GPButtonsHandler.h"

namespace hf::test {
namespace {

/// The ground under a point, seen from well above it, skipping the car and the shooter.
float ground_under(glm::vec3 p, const SceneObject& car) {
  std::vector<RayHit> hits;
  services().physics->raycast_all(p + glm::vec3(0.0f, 30.0f, 0.0f), {0.0f, -1.0f, 0.0f}, hits, 60.0f,
                                  kAllLayers & ~layer_bit(kCharacterLayer));
  for (const RayHit& h : hits) {
    SceneObject* o = object_of_user_id(h.user_id);
    if (o == nullptr || &o->root() != &car) return h.point.y;
  }
  return -1000.0f;
}

TEST_F(ContentTest, OutOfACarOnItsSideOrItsRoofTheShooterStandsOnTheGroundBesideIt) {
  struct Roll {
    const char* how;
    float degrees;
  };
  for (const Roll& roll : {Roll{"upright", 0.0f}, Roll{"on its left side", 90.0f}, Roll{"on its right side", -90.0f},
                           Roll{"on its roof", 180.0f}}) {
    SCOPED_TRACE(roll.how);
    start_level(2, 8, 0);
    seconds(6.5);  // past the introduction, driving
    auto* gp = hub().ref_gpButtonsHandler.get();
    ASSERT_NE(gp, nullptr);
    SceneObject& car = *gp->PlayerCar;
    const glm::vec3 at = car.transform().position();
    car.transform().set_rotation(car.transform().rotation() * quat_from_euler_degrees({0.0f, 0.0f, roll.degrees}));
    car.transform().set_position(at + glm::vec3(0.0f, 0.6f, 0.0f));
    seconds(2.0);  // it falls and settles where it lies

    gp->Switch_Car_Control();
    seconds(2.0);  // 1.5 s to climb out
    ASSERT_EQ(gp->layout(), GPButtonsHandler::Layout::OnFootCar);
    SceneObject& shooter = *gp->FPS_Shooter;
    const glm::vec3 out = shooter.transform().position();
    const glm::vec3 lies = car.transform().position();
    EXPECT_LT(glm::distance(glm::vec2(out.x, out.z), glm::vec2(lies.x, lies.z)), 3.0f) << "beside the car";
    EXPECT_NEAR(out.y, ground_under(out, car), 0.3f) << "on the ground";
    seconds(3.0);
    const glm::vec3 later = shooter.transform().position();
    EXPECT_NEAR(later.y, ground_under(later, car), 0.3f) << "and still on it, not falling through";
  }
}

}  // namespace
}  // namespace hf::test
