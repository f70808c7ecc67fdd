#pragma once
// Passenger-transport levels: their data family and the small organiser that places the player
// and the first passenger and watches for the player reaching the first destination.

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"

class Level_Meta : public hf::Component {
 public:
  struct Passenger_Info {
    std::vector<hf::ObjectRef> ref_passenger_Starting_POS;
    std::vector<hf::ObjectRef> ref_passenger_Dest_POS;
    int32_t ref_passenger_Bonus = 0;
    static void reflect(hf::Reflect<Passenger_Info>& r);
  };
  struct Level_Info {
    std::vector<hf::ObjectRef> ref_player_Starting_POS;
    int32_t ref_basic_Time = 0;  ///< Seconds.
    std::vector<Passenger_Info> ref_Total_Passengers;
    static void reflect(hf::Reflect<Level_Info>& r);
  };
  Level_Info ref_level_Info;
  static void reflect(hf::Reflect<Level_Meta>& r);
};

class Level_Organiser : public hf::Component {
 public:
  std::vector<hf::Ref<Level_Meta>> ref_level_Metas;
  static void reflect(hf::Reflect<Level_Organiser>& r);
};

class Mission_Organiser : public hf::Component {
 public:
  std::vector<hf::Ref<Level_Organiser>> ref_Organiser;
  static void reflect(hf::Reflect<Mission_Organiser>& r);
};

class Scene_Organiser : public hf::Component {
 public:
  /// The player counts as arrived within this many metres of the destination.
  static constexpr float kArrivalDistance = 2.0f;

  hf::Ref<Mission_Organiser> ref_mission_organiser;
  hf::Ref<Level_Meta> ref_selected_level_Meta;  ///< Chosen when it first runs.
  hf::ObjectRef ref_player;
  std::vector<hf::ObjectRef> ref_passengers_inside_car;
  std::vector<hf::ObjectRef> ref_passengers;
  float get_reached = 0.0f;  ///< Last measured distance to the destination, metres.

  /// Takes the first level of the first organiser, places the player and the first passenger.
  void Basic_Settings();
  static void reflect(hf::Reflect<Scene_Organiser>& r);

 protected:
  void on_first_run() override { Basic_Settings(); }
  void on_frame() override;

 private:
  hf::SceneObject* first_destination() const;
};
