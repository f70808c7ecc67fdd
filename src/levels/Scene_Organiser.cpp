/*
 * Sets up a passenger level once and then measures the player's progress on each frame. Setup
 * follows the references from mission to organiser to level, stores the level found, and moves the
 * player and passenger to their starting points. The per-frame step reads that stored level to
 * find the destination, so without one it does nothing. Coming close enough activates the
 * passenger object inside the car.
 */
#include "levels/Scene_Organiser.h"

#include <spdlog/spdlog.h>

void Level_Meta::Passenger_Info::reflect(hf::Reflect<Passenger_Info>& r) {
  r.field("ref_passenger_Starting_POS", &Passenger_Info::ref_passenger_Starting_POS)
      .field("ref_passenger_Dest_POS", &Passenger_Info::ref_passenger_Dest_POS)
      .field("ref_passenger_Bonus", &Passenger_Info::ref_passenger_Bonus);
}

void Level_Meta::Level_Info::reflect(hf::Reflect<Level_Info>& r) {
  r.field("ref_player_Starting_POS", &Level_Info::ref_player_Starting_POS)
      .field("ref_basic_Time", &Level_Info::ref_basic_Time)
      .field("ref_Total_Passengers", &Level_Info::ref_Total_Passengers);
}

void Level_Meta::reflect(hf::Reflect<Level_Meta>& r) { r.field("ref_level_Info", &Level_Meta::ref_level_Info); }

void Level_Organiser::reflect(hf::Reflect<Level_Organiser>& r) {
  r.field("ref_level_Metas", &Level_Organiser::ref_level_Metas);
}

void Mission_Organiser::reflect(hf::Reflect<Mission_Organiser>& r) {
  r.field("ref_Organiser", &Mission_Organiser::ref_Organiser);
}

void Scene_Organiser::reflect(hf::Reflect<Scene_Organiser>& r) {
  r.field("ref_mission_organiser", &Scene_Organiser::ref_mission_organiser)
      .field("ref_selected_level_Meta", &Scene_Organiser::ref_selected_level_Meta)
      .field("ref_player", &Scene_Organiser::ref_player)
      .field("ref_passengers_inside_car", &Scene_Organiser::ref_passengers_inside_car)
      .field("ref_passengers", &Scene_Organiser::ref_passengers)
      .field("get_reached", &Scene_Organiser::get_reached);
}

namespace {
// Looks at the front entry alone: when that reference no longer resolves the result is null, even
// if later entries are alive.
template <class T>
T* first_alive(const std::vector<hf::Ref<T>>& list) {
  return list.empty() ? nullptr : list.front().get();
}
hf::SceneObject* first_object(const std::vector<hf::ObjectRef>& list) {
  return list.empty() ? nullptr : list.front().get();
}
}  // namespace

// Only the first organiser, level, passenger and point are ever used; missing ones are data
// faults, reported once instead of read past the end.
void Scene_Organiser::Basic_Settings() {
  // Each step tolerates a null from the one before, so a break anywhere in the chain ends in the
  // single check below.
  Mission_Organiser* mission = ref_mission_organiser.get();
  Level_Organiser* level_org = mission ? first_alive(mission->ref_Organiser) : nullptr;
  Level_Meta* level = level_org ? first_alive(level_org->ref_level_Metas) : nullptr;
  if (level == nullptr) {
    spdlog::error("{}: Scene_Organiser has no first level to play", object().path());
    return;
  }
  // Stored before anything is placed, because first_destination reads the level from this field on
  // later frames.
  ref_selected_level_Meta = hf::Ref<Level_Meta>(level);
  const auto& info = level->ref_level_Info;
  hf::SceneObject* player = ref_player.get();
  // Needs both the player and a start point; with either missing the player stays where it is.
  // Only the position is set, so the player's rotation is kept.
  if (hf::SceneObject* start = first_object(info.ref_player_Starting_POS); player && start)
    player->transform().set_position(start->transform().position());
  hf::SceneObject* passenger = first_object(ref_passengers);
  // The emptiness test must come before front(), which is undefined on an empty vector.
  if (!info.ref_Total_Passengers.empty() && passenger)
    if (hf::SceneObject* p_start = first_object(info.ref_Total_Passengers.front().ref_passenger_Starting_POS))
      passenger->transform().set_position(p_start->transform().position());
}

// Null when no level is selected, the level lists no passengers, or the first passenger has no
// live destination; on_frame then skips its work.
hf::SceneObject* Scene_Organiser::first_destination() const {
  Level_Meta* level = ref_selected_level_Meta.get();
  if (level == nullptr || level->ref_level_Info.ref_Total_Passengers.empty()) return nullptr;
  return first_object(level->ref_level_Info.ref_Total_Passengers.front().ref_passenger_Dest_POS);
}

void Scene_Organiser::on_frame() {
  hf::SceneObject* player = ref_player.get();
  hf::SceneObject* dest = first_destination();
  if (player == nullptr || dest == nullptr) return;
  // Straight-line distance, height included: 1.5 m away on the level and 2 m above gives 2.5,
  // which is not an arrival. When the player or destination is missing, the last value stays.
  get_reached = glm::distance(player->transform().position(), dest->transform().position());
  // Strictly less, so exactly 2 m does not count. The call repeats on each frame spent in range,
  // and driving away again does not deactivate the object here.
  if (get_reached < kArrivalDistance)
    if (hf::SceneObject* inside = first_object(ref_passengers_inside_car)) inside->set_active(true);
}
