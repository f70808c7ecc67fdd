#pragma once
// Shows the car the player chose in the showroom. A car level's scene carries one car object
// whose physics (wheels, collider, engine) serves every showroom car, drawn as the jeep; when
// the level starts this puts the chosen car's model on the car's Body and moves the driver to
// where that car's seat is. Every car model stands its tyres on the same physics wheels, so
// the Body itself never moves. The helicopter (3) is a separate object: the car is left as the
// scene made it.

#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/engine.h"

class Car_Model_Switcher : public hf::Component {
 public:
  /// How one showroom car looks on the shared car object.
  struct Car_Look {
    std::string_view model;    ///< Model name the Body's MeshRenderer shows.
    glm::vec3 driver_offset;   ///< From the scene's driver place (the jeep's seat), m in the car's space.
    bool driver_seen;          ///< False for a closed cab: the driver is not drawn.
  };

  // ---- set by the scene
  hf::ObjectRef ref_Body;    ///< The car's drawn body; carries the MeshRenderer whose model is swapped.
  hf::ObjectRef ref_Driver;  ///< The character riding in the car (optional); moved to the chosen car's seat.

  /// The look of showroom car `car_no`: 0 jeep, 1 legojeep, 2 rubicon; nothing for any other number.
  static std::optional<Car_Look> look_of(int32_t car_no);

  /// Dresses the car as showroom car `car_no`. The helicopter's number leaves the car as it is;
  /// a number that names no car keeps the jeep and logs (once) naming this object. Returns
  /// whether the car now shows car `car_no`.
  bool show_car(int32_t car_no);
  /// The showroom number the car shows, or -1 before show_car dressed it.
  int32_t shown_car() const { return shown_; }

  static void reflect(hf::Reflect<Car_Model_Switcher>& r);

 protected:
  void on_created() override;

 private:
  int32_t shown_ = -1;
  bool warned_ = false;
  bool driver_place_known_ = false;
  glm::vec3 driver_place_{0.0f};  ///< The driver's local position as the scene placed it.
};
