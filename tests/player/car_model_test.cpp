// The car a level draws is the one chosen in the showroom, whatever car the scene was made with.

#include <gtest/gtest.h>

#include "core/Game_Controller.h"
#include "support/log_capture.h"
#include "platform/scene_render/components.h"
#include "player/car_model_switcher.h"
#include "support/game_fixture.h"

namespace hf::test {
namespace {

// Local to the car. The tests compare against this exact value, so even a small offset added for
// another model shows up as a moved driver.
const glm::vec3 kDriverPlace{-0.35f, -0.22f, 0.05f};

// A car as the mission scenes make it: drawn as the jeep, with its driver standing in it.
class CarModel : public GameTest {
 protected:
  // The car stays inactive while its children and references are put together and is activated
  // last, so the switcher starts with both references set and the car number already stored. The
  // members point at the newest car, so a test that loops must destroy the old one first.
  Car_Model_Switcher* make_car(int32_t car_no) {
    Game_Controller::Instance().active_Car_no = car_no;
    car = engine().create_object("PlayerCar");
    car->set_active(false);
    body = engine().create_object("Body", car);
    body->transform().set_local_position({0.0f, -0.67f, 0.0f});
    body_mesh = body->add_component<scene::MeshRenderer>();
    body_mesh->model = "jeep";
    driver = engine().create_object("Character", car);
    driver->transform().set_local_position(kDriverPlace);
    driver_mesh = driver->add_component<scene::MeshRenderer>();
    driver_mesh->model = "soldier";
    auto* s = car->add_component<Car_Model_Switcher>();
    s->ref_Body = body->ref();
    s->ref_Driver = driver->ref();
    car->set_active(true);  // the level starts
    return s;
  }
  // The car number sits in a shared instance that outlives the fixture, so it is put back to 0 for
  // the next test.
  ~CarModel() override { Game_Controller::Instance().active_Car_no = 0; }

  SceneObject* car = nullptr;
  SceneObject* body = nullptr;
  SceneObject* driver = nullptr;
  scene::MeshRenderer* body_mesh = nullptr;
  scene::MeshRenderer* driver_mesh = nullptr;
};

struct CarCase {
  int32_t car_no;
  const char* model;
  bool driver_moves;  ///< Off the jeep's place.
  bool driver_drawn;
  bool logged;        ///< A number that names no car.
};

TEST_F(CarModel, TheChosenCarIsDrawnFromTheStart) {
  const CarCase cases[] = {
      {0, "jeep", false, true, false},     {1, "legojeep", true, true, false},
      {2, "rubicon", false, false, false}, {3, "jeep", false, true, false},  // the helicopter flies; the car stays
      {7, "jeep", false, true, true},      {-1, "jeep", false, true, true},
  };
  for (const CarCase& c : cases) {
    SCOPED_TRACE(c.car_no);
    // Capturing starts before make_car because the warning is logged while the car is being
    // activated. A fresh capture per case keeps the counts separate.
    LogCapture log;
    Car_Model_Switcher* s = make_car(c.car_no);
    EXPECT_EQ(body_mesh->model, c.model);
    EXPECT_EQ(body->transform().local_position(), glm::vec3(0.0f, -0.67f, 0.0f)) << "every car stands on the same wheels";
    EXPECT_EQ(driver->transform().local_position() != kDriverPlace, c.driver_moves);
    EXPECT_EQ(driver_mesh->enabled(), c.driver_drawn);
    // Number 3 has no model of its own and reports -1, while 7 and -1 name no car and fall back to
    // 0, the jeep.
    EXPECT_EQ(s->shown_car(), c.car_no == 3 ? -1 : c.logged ? 0 : c.car_no);
    const auto warned = log.warning_lines("PlayerCar");
    EXPECT_EQ(warned.size(), c.logged ? 1u : 0u);
    if (c.logged) {
      EXPECT_NE(warned[0].find(std::to_string(c.car_no)), std::string::npos) << warned[0];
      // Asked again (a later call), the same bad number is not logged twice.
      s->show_car(c.car_no);
      EXPECT_EQ(log.warning_lines("PlayerCar").size(), 1u);
    }
    engine().destroy(car);
    frames(1);
  }
}

TEST_F(CarModel, ASwitchDuringPlayReachesTheRendererAndKeepsTheDriverPlace) {
  Car_Model_Switcher* s = make_car(1);
  // Reading the flag clears it, so the true expected after show_car(0) can come from that switch
  // alone.
  EXPECT_TRUE(body_mesh->take_source_change()) << "first look";
  EXPECT_FALSE(body_mesh->take_source_change());
  // Going 1, 0, 1 must end on this same place; offsets that added up would land elsewhere.
  const glm::vec3 toy_seat = driver->transform().local_position();
  EXPECT_TRUE(s->show_car(0));
  EXPECT_EQ(body_mesh->model, "jeep");
  EXPECT_TRUE(body_mesh->take_source_change()) << "the render system looks the new model up";
  EXPECT_EQ(driver->transform().local_position(), kDriverPlace) << "offsets are from the scene's place, not added up";
  EXPECT_TRUE(s->show_car(1));
  EXPECT_EQ(driver->transform().local_position(), toy_seat);
}

TEST_F(CarModel, ACarWithoutItsBodyIsReportedNotBroken) {
  LogCapture log;
  // Car 2 is a valid number, so the single warning expected below has to be about the missing
  // body.
  Game_Controller::Instance().active_Car_no = 2;
  SceneObject* bare = engine().create_object("BareCar");
  bare->set_active(false);
  auto* s = bare->add_component<Car_Model_Switcher>();
  bare->set_active(true);
  EXPECT_EQ(s->shown_car(), -1);
  // An assert, because the next line indexes the list and must not run when it is empty.
  ASSERT_EQ(log.warning_lines("BareCar").size(), 1u);
  EXPECT_NE(log.warning_lines("BareCar")[0].find("ref_Body"), std::string::npos);
}

}  // namespace
}  // namespace hf::test
