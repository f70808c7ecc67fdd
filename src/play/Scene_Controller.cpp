/*
 * Runs one level from its setup to the won signal. The first run registers the controller in the
 * hub, picks and checks the level's data, and fills the wave and enemy counters. start_Game then
 * launches the first wave, whose routine spawns enemies one by one, and enemie_Died drives the
 * rest: its counts start the next wave or schedule Game_Complete. Setup has to come before
 * start_Game, which relies on default_Length and refused_. Score, shots fired and the kill display
 * are kept up to date alongside.
 */
#include "play/Scene_Controller.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "platform/kits/fps/fps_weapons.h"
#include "play/Sound_Controller.h"
#include "play/level_hud.h"

namespace {
// One enemy a second keeps a wave from arriving as a single clump at the spawn points.
constexpr float kSecondsBetweenSpawns = 1.0f;
// The pause between the last death and the won path lets the last animal's fall play out.
constexpr float kCompleteDelaySeconds = 3.0f;
// Until the player's rig has settled after the level start the point chosen by setLevel is kept.
constexpr double kHitPointSettleSeconds = 4.0;
// Long enough for the splash to be seen, short enough that a burst of hits leaves no litter.
constexpr float kBloodLifetimeSeconds = 1.2f;

// Searches depth first: the object's own components, then each child's whole subtree in order. The
// first live receiver wins, and null means there is none.
Enemy_Path_Receiver* find_receiver(hf::SceneObject& o) {
  for (const auto& c : o.components())
    if (!c->destroyed())
      if (auto* r = dynamic_cast<Enemy_Path_Receiver*>(c.get())) return r;
  for (hf::Transform* child : o.transform().children())
    if (Enemy_Path_Receiver* r = find_receiver(child->object())) return r;
  return nullptr;
}

nlohmann::json position_json(const glm::vec3& p) { return {p.x, p.y, p.z}; }
}  // namespace

// Only an unset hud falls back to the registered one. A hud that is set but is no LevelHud gives
// null, so callers have to check the result.
LevelHud* Scene_Controller::level_hud() const {
  // A scene always names its HUD; a controller made in code (a test's) may leave it to the hub.
  if (hud.is_set()) return dynamic_cast<LevelHud*>(hud.component());
  return LevelHud::registered();
}

void Scene_Controller::on_created() {
  total_bullets_used = 0;
  ref_gameplay_score = 0;
  if (hf::SceneObject* o = animated_score.get()) o->set_active(false);
  if (hf::SceneObject* o = animated_time.get()) o->set_active(false);
  show_score();
}

void Scene_Controller::on_first_run() {
  Game_Controller::Instance().ref_Scene_Controller = hf::Ref<Scene_Controller>(this);
  setLevel();
  // Copied after setLevel has added up the waves. total_enemies falls with each death, while this
  // copy keeps the starting total for the kill display and the complete panel.
  ref_Total_Enemies = total_enemies;
}

void Scene_Controller::on_frame() {
  if (engine().time().time_since_scene_load > kHitPointSettleSeconds) refresh_hit_point();
  refresh_kill_display();
}

void Scene_Controller::on_late_frame() {
  // The kit counts every shot of the level, whichever weapon fired it; read after the frame's
  // shooting so the count is never a frame behind.
  if (const hf::SceneObject* o = ref_playerWeapon.get())
    if (const hf::FpsWeapons* w = o->get_component<hf::FpsWeapons>()) total_bullets_used = w->shots_fired();
}

// Walks from mission to level and logs the exact link that is broken before returning null. Both
// arguments are zero-based list indices, so a caller holding a level number counted from 1 must
// subtract 1 first.
LevelMeta* Scene_Controller::pick_level(int32_t mission, int32_t position) {
  const std::string me = object().path();
  if (mission < 0 || mission >= static_cast<int32_t>(ref_modes.size())) {
    spdlog::error("{} (Scene_Controller): mission {} has no entry in ref_modes (it holds {})", me, mission,
                  ref_modes.size());
    return nullptr;
  }
  MissionMetas* metas = ref_modes[mission].get();
  if (metas == nullptr) {
    spdlog::error("{} (Scene_Controller): ref_modes[{}] names no MissionMetas", me, mission);
    return nullptr;
  }
  if (position < 0 || position >= static_cast<int32_t>(metas->ref_levelMetas.size())) {
    spdlog::error("{} (Scene_Controller): {} has no level at position {} (it holds {})", me, metas->object().path(),
                  position, metas->ref_levelMetas.size());
    return nullptr;
  }
  LevelMeta* level = metas->ref_levelMetas[position].get();
  if (level == nullptr)
    spdlog::error("{} (Scene_Controller): {} level {} names no LevelMeta", me, metas->object().path(), position);
  return level;
}

// Checks everything instead of stopping at the first fault, so one run logs all that has to be
// corrected in the level's data. Spawning and wave counting rely on what is checked here: waves of
// at least one enemy, live starting points and a named template.
bool Scene_Controller::level_playable(const LevelMeta& level) {
  const std::string where = object().path() + " (Scene_Controller): level " + level.object().path();
  const auto& details = level.ref_desire_Level;
  bool ok = true;
  if (details.ref_total_Waves.empty()) {
    spdlog::error("{} has no waves in ref_desire_Level.ref_total_Waves", where);
    ok = false;
  }
  for (size_t w = 0; w < details.ref_total_Waves.size(); ++w) {
    if (details.ref_total_Waves[w] >= 1) continue;
    // A wave that spawns nobody can never be wiped out, so the level could never be won.
    spdlog::error("{}: wave {} (ref_total_Waves[{}]) has size {}; every wave needs at least one enemy", where, w + 1,
                  w, details.ref_total_Waves[w]);
    ok = false;
  }
  if (details.ref_TotalEnemeis.empty()) {
    spdlog::error("{} has no enemy entries in ref_desire_Level.ref_TotalEnemeis", where);
    ok = false;
  }
  for (size_t e = 0; e < details.ref_TotalEnemeis.size(); ++e)
    if (!details.ref_TotalEnemeis[e].ref_desire_enemy_Meta.ref_StartingPOS.alive()) {
      spdlog::error("{}: enemy entry {} has no ref_StartingPOS", where, e);
      ok = false;
    }
  const int32_t kind = level.ref_selected_enemyIndex;
  if (kind < 0 || kind >= static_cast<int32_t>(ref_enemies_List.size()) || ref_enemies_List[kind].name.empty()) {
    spdlog::error("{}: enemy template index {} has no template in ref_enemies_List (it holds {})", where, kind,
                  ref_enemies_List.size());
    ok = false;
  }
  return ok;
}

void Scene_Controller::setLevel() {
  Game_Controller& hub = Game_Controller::Instance();
  if (isMock) {
    // The designer's test mode only shows the level's own object; nothing is prepared, so
    // start_Game spawns a wave of 0.
    if (LevelMeta* level = pick_level(1, currentLevel)) {
      ref_currentLevelMeta = hf::Ref<LevelMeta>(level);
      level->object().set_active(true);
    }
    return;
  }
  const int32_t mission = hub.selected_Mission;
  const int32_t level_no = hub.selected_Level;
  // Levels count from 1 and the list from 0, so level 1 reads position 0; the mission number is
  // used as the index unchanged.
  LevelMeta* level = pick_level(mission, level_no - 1);
  if (level == nullptr || !level_playable(*level)) {
    // start_Game reads this flag and then starts no wave, so a level with bad data stays empty
    // instead of running half prepared.
    refused_ = true;
    spdlog::error("{} (Scene_Controller): mission {} level {} cannot be played; no enemies will come",
                  object().path(), mission, level_no);
    HF_TRACE("level_refused", {{"mission", mission}, {"level", level_no}});
    return;
  }
  ref_currentLevelMeta = hf::Ref<LevelMeta>(level);
  if (hf::SceneObject* world = level->ref_World.get()) world->set_active(true);
  else spdlog::warn("{}: level {} has no ref_World to show", object().path(), level->object().path());

  if (LevelHud* h = level_hud()) {
    h->set_level_time(level->ref_LevelTime);
  } else {
    spdlog::error("{} (Scene_Controller): hud names no UIController, so the level time was not handed to the countdown",
                  object().path());
  }

  total_waves = level->ref_desire_Level.ref_total_Waves;
  selected_enemyIndex = level->ref_selected_enemyIndex;
  // waves_Counter is the current wave's number counted from 1, hence the - 1. level_playable has
  // already ruled out an empty wave list.
  default_Length = total_waves[waves_Counter - 1];
  // Waves of 3 and 5 add 8, the number of deaths that ends the level.
  for (int32_t size : total_waves) total_enemies += size;
  refresh_hit_point();

  if (hf::Component* car_marker = hub.ref_Player.component()) {
    if (hf::SceneObject* start = level->ref_PlayerPOS.get())
      car_marker->object().transform().set_position(start->transform().position());
  }
  HF_TRACE("level_set_up", {{"mission", mission},
                             {"level", level_no},
                             {"waves", total_waves},
                             {"enemies", total_enemies},
                             {"time", level->ref_LevelTime}});
}

void Scene_Controller::start_Game() {
  if (started_) {
    // The introduction's hand-over and the HUD's Skip can both arrive; a second first wave
    // would leave enemies standing when the count reaches zero.
    spdlog::warn("{} (Scene_Controller): start_Game arrived again; the first wave is already under way",
                 object().path());
    return;
  }
  // started_ stays false on this path, so each further call logs the refusal again.
  if (refused_) {
    spdlog::error("{} (Scene_Controller): start_Game ignored, the level's data was refused", object().path());
    return;
  }
  started_ = true;
  start_wave(default_Length);
}

void Scene_Controller::start_wave(int32_t length) {
  HF_TRACE("wave_started", {{"wave", waves_Counter}, {"size", length}});
  // A referee's whistle calls each wave in, so the player hears the next herd coming.
  if (LevelHud* h = level_hud()) h->play_whistle();
  start_routine(generate_Enemies(length));
}

// The wait comes before each spawn, so the first enemy appears 1 s after the wave starts and a
// wave of 5 needs 5 s. A length of 0 spawns nobody.
hf::Routine Scene_Controller::generate_Enemies(int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    co_await hf::wait_seconds(kSecondsBetweenSpawns);
    spawn_enemy();
  }
}

void Scene_Controller::spawn_enemy() {
  LevelMeta* level = ref_currentLevelMeta.get();
  if (level == nullptr) {
    spdlog::error("{} (Scene_Controller): no level to spawn for", object().path());
    return;
  }
  const auto& entries = level->ref_desire_Level.ref_TotalEnemeis;
  if (entries.empty()) return;
  // Entries are used in turn across the whole level, not afresh for each wave: with two entries, a
  // wave of 3 uses 0, 1, 0 and the next wave begins with 1. An index outside the list restarts at
  // 0.
  if (enemy_Seq_Index < 0 || enemy_Seq_Index >= static_cast<int32_t>(entries.size())) enemy_Seq_Index = 0;
  const int32_t entry = enemy_Seq_Index;
  if (++enemy_Seq_Index >= static_cast<int32_t>(entries.size())) enemy_Seq_Index = 0;

  if (selected_enemyIndex < 0 || selected_enemyIndex >= static_cast<int32_t>(ref_enemies_List.size())) {
    spdlog::error("{} (Scene_Controller): no enemy template at index {} (the list holds {})", object().path(),
                  selected_enemyIndex, ref_enemies_List.size());
    return;
  }
  const LevelMeta::Enemy_Meta& meta = entries[entry].ref_desire_enemy_Meta;
  const hf::SceneObject* start = meta.ref_StartingPOS.get();
  // Without a live starting point the enemy appears at the world origin.
  const glm::vec3 position = start ? start->transform().position() : glm::vec3(0.0f);
  hf::SceneObject* enemy = engine().spawn(ref_enemies_List[selected_enemyIndex], position);
  if (enemy == nullptr) return;  // the engine said why
  // The receiver may sit on the enemy or anywhere below it; an enemy without one is still spawned,
  // just without paths.
  if (Enemy_Path_Receiver* receiver = find_receiver(*enemy)) {
    receiver->receive_paths(Enemy_Paths{path_points(meta.ref_Petroling_POS_Root), path_points(meta.ref_Hiding_POS_Root),
                                        path_points(meta.ref_Fake_Targets_POS_Root)});
  }
  HF_TRACE("enemy_spawned", {{"entry", entry}, {"position", position_json(position)}, {"object", enemy->path()}});
}

// Keeps two counts: enemeis_Counter rises within the wave, total_enemies falls over the level.
// With waves of 2 and 3, the second death matches default_Length, so the counter returns to 0 and
// the wave of 3 starts. The fifth death finds no further wave, brings total_enemies to 0 and
// schedules the end.
void Scene_Controller::enemie_Died() {
  ++enemeis_Counter;
  --total_enemies;
  HF_TRACE("enemy_died", {{"wave", waves_Counter}, {"left", total_enemies}});
  // Every kill is praised ("great shot!", "head shot!"), the voice-overs taking turns.
  if (Sound_Controller* sound = Game_Controller::Instance().ref_soundController.get()) sound->playVoiceOvers();
  if (enemeis_Counter == default_Length && waves_Counter < static_cast<int32_t>(total_waves.size())) {
    enemeis_Counter = 0;
    // Read before the increment: the number of the current wave, counted from 1, is also the
    // zero-based index of the next one.
    default_Length = total_waves[waves_Counter];
    ++waves_Counter;
    start_wave(default_Length);
  }
  if (total_enemies <= 0 && !is_GameComplete) {
    // Set when the end is scheduled rather than when it runs, so a further death during the delay
    // cannot schedule it twice.
    is_GameComplete = true;
    invoke("Game_Complete", kCompleteDelaySeconds);
  }
}

void Scene_Controller::Game_Complete() {
  if (LevelHud* h = level_hud()) h->GameCompleted();
}

void Scene_Controller::Instantiate_Blood(const hf::Transform& hitplace) {
  // An empty template name means no blood effect is set, and the hit goes without a splash.
  if (Blood_Effect.name.empty()) return;
  if (hf::SceneObject* blood = engine().spawn(Blood_Effect, hitplace.position()))
    engine().destroy(blood, kBloodLifetimeSeconds);
}

void Scene_Controller::add_gameplay_score(int32_t points) {
  ref_gameplay_score += points;
  show_score();
  HF_TRACE("score_changed", {{"points", points}, {"score", ref_gameplay_score}});
}

// Follows setLevel's choice of mission, including index 1 in test mode, but answers a missing
// mission with 0 and no log.
int32_t Scene_Controller::levels_in_mission() const {
  const int32_t mission = isMock ? 1 : Game_Controller::Instance().selected_Mission;
  if (mission < 0 || mission >= static_cast<int32_t>(ref_modes.size())) return 0;
  const MissionMetas* metas = ref_modes[mission].get();
  return metas ? static_cast<int32_t>(metas->ref_levelMetas.size()) : 0;
}

// An index outside the list leaves ref_playerPt as it was. on_frame calls this every frame once
// the rig has settled, so the warning is given only once.
void Scene_Controller::refresh_hit_point() {
  if (hit_Index >= 0 && hit_Index < static_cast<int32_t>(ref_Player_Hit_Pts.size())) {
    ref_playerPt = ref_Player_Hit_Pts[hit_Index];
    return;
  }
  if (!hit_point_warned_) {
    spdlog::warn("{} (Scene_Controller): hit_Index {} is outside ref_Player_Hit_Pts (it holds {}); enemies get no "
                 "point to go for",
                 object().path(), hit_Index, ref_Player_Hit_Pts.size());
    hit_point_warned_ = true;
  }
}

void Scene_Controller::refresh_kill_display() {
  // Runs every frame, so the text is rebuilt only when one of the two numbers has changed.
  if (ref_adding_Die_Enemies == shown_killed_ && ref_Total_Enemies == shown_total_) return;
  shown_killed_ = ref_adding_Die_Enemies;
  shown_total_ = ref_Total_Enemies;
  if (hf::ui::Text* t = Enemies_Left.get())
    t->set_text(std::to_string(ref_adding_Die_Enemies) + "/" + std::to_string(ref_Total_Enemies));
}

void Scene_Controller::show_score() {
  if (hf::ui::Text* t = static_score.get()) t->set_text(std::to_string(ref_gameplay_score));
}
