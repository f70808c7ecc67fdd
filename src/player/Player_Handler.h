#pragma once
// The marker on the player's vehicle: the first one registers as the player (enemies and the
// level controller take its position as the player's), and it releases flocks of birds from
// behind the vehicle every 15 s. Flying_Handling moves each bird straight ahead.

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"

class Player_Handler : public hf::Component {
 public:
  static inline hf::Ref<Player_Handler> _instance;

  std::vector<hf::TemplateRef> All_Birds;        ///< Bird templates, one picked at random per bird.
  std::vector<hf::ObjectRef> Flying_Places_back; ///< Spawn markers, one bird each, in order.

  void FlyBirdsback();
  hf::Routine do_fly_birds_from_back();

  static void reflect(hf::Reflect<Player_Handler>& r);

 protected:
  void on_created() override;
  void on_first_run() override;
};

class Flying_Handling : public hf::Component {
 public:
  int32_t temp_fly = 0;  ///< Flying speed, m/s; drawn from 3..6 when it first runs.

  static void reflect(hf::Reflect<Flying_Handling>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;
};
