#pragma once
// Spins rotors, fans and showcase turntables. Rotors and fans step a fixed angle per frame, so
// they spin faster at higher frame rates and keep spinning while the game is paused (the
// blur of a rotor reads better than a frozen blade); turntables turn by degrees per second of
// game time.

#include <cstdint>

#include "platform/core/engine.h"

class Rotate_Object : public hf::Component {
 public:
  enum class object_type : int32_t { none = 0, heli = 1, rarefan = 2, car = 3, heli_Parent = 4 };

  static constexpr float kHeliStepDegrees = -40.0f;      ///< About local z, per frame.
  static constexpr float kRareFanStepDegrees = 40.0f;    ///< About local x, per frame.
  static constexpr float kCarTurnDegreesPerSecond = -20.0f;     ///< About local y, showroom turntable.
  static constexpr float kHeliParentTurnDegreesPerSecond = 2.0f;  ///< About local y, a slow hover drift.

  hf::ObjectRef Object;  ///< What turns.
  object_type ref_ojbect_type = object_type::none;

  static void reflect(hf::Reflect<Rotate_Object>& r);

 protected:
  void on_frame() override;
};

HF_ENUM_NAMES(Rotate_Object::object_type, {"none", 0}, {"heli", 1}, {"rarefan", 2}, {"car", 3}, {"heli_Parent", 4});
