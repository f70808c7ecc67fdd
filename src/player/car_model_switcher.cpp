#include "player/car_model_switcher.h"

#include <array>

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "platform/scene_render/components.h"

namespace {
constexpr int32_t kHelicopter = 3;
constexpr int32_t kJeep = 0;

// By showroom number. The scene places the driver standing in the jeep's open tub behind the
// wheel; the toy's seat sits further back and a brick higher. The rubicon's hard top and dark
// glass hide whoever drives it, and a standing figure would poke through its roof.
constexpr std::array<Car_Model_Switcher::Car_Look, 3> kCars = {{
    {"jeep", {0.0f, 0.0f, 0.0f}, true},
    {"legojeep", {0.02f, 0.1f, -0.3f}, true},
    {"rubicon", {0.0f, 0.0f, 0.0f}, false},
}};
}  // namespace

void Car_Model_Switcher::reflect(hf::Reflect<Car_Model_Switcher>& r) {
  r.field("ref_Body", &Car_Model_Switcher::ref_Body).field("ref_Driver", &Car_Model_Switcher::ref_Driver);
}

std::optional<Car_Model_Switcher::Car_Look> Car_Model_Switcher::look_of(int32_t car_no) {
  if (car_no < 0 || car_no >= static_cast<int32_t>(kCars.size())) return std::nullopt;
  return kCars[static_cast<size_t>(car_no)];
}

bool Car_Model_Switcher::show_car(int32_t car_no) {
  if (car_no == kHelicopter) return false;
  std::optional<Car_Look> look = look_of(car_no);
  if (!look) {
    if (!warned_)
      spdlog::warn("{}: car number {} names no car (0 jeep, 1 legojeep, 2 rubicon); it stays the jeep",
                   object().path(), car_no);
    warned_ = true;
    look = look_of(kJeep);
  }
  hf::SceneObject* body = ref_Body.get();
  hf::scene::MeshRenderer* mesh = body != nullptr ? body->get_component<hf::scene::MeshRenderer>() : nullptr;
  if (body == nullptr) {
    spdlog::warn("{}: ref_Body is not set; the {} cannot be shown", object().path(), look->model);
    return false;
  }
  if (mesh == nullptr) {
    spdlog::warn("{}: the Body '{}' has no MeshRenderer; the {} cannot be shown", object().path(), body->path(),
                 look->model);
    return false;
  }
  // The render system notices the new name and builds or reuses that model on its next draw.
  mesh->model = std::string(look->model);
  if (hf::SceneObject* driver = ref_Driver.get()) {
    if (!driver_place_known_) {
      driver_place_ = driver->transform().local_position();
      driver_place_known_ = true;
    }
    driver->transform().set_local_position(driver_place_ + look->driver_offset);
    if (auto* drawn = driver->get_component<hf::scene::MeshRenderer>()) drawn->set_enabled(look->driver_seen);
  }
  shown_ = look_of(car_no) ? car_no : kJeep;
  HF_TRACE("car_model", {{"car", shown_}, {"model", look->model}});
  return shown_ == car_no;
}

void Car_Model_Switcher::on_created() { show_car(Game_Controller::Instance().active_Car_no); }
