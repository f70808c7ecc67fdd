#pragma once
// The level controller: one per mission scene. It picks the selected level out of the
// mission's data, shows its world, places the player's car, hands the time budget to the HUD,
// spawns the waves one enemy per second, and tells the HUD that the level is won 3 s after
// the last enemy died. Enemies reach it through the hub (ref_Scene_Controller) to report their
// death, to raise the kill count and score, and to ask where on the player to go for.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "levels/LevelMeta.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

/// Patrol, hiding and decoy points handed to one spawned enemy, world positions, each list
/// its root first and then every active point below it, depth first.
struct Enemy_Paths {
  std::vector<glm::vec3> ref_Petroling_POS;
  std::vector<glm::vec3> ref_Hiding_POS;
  std::vector<glm::vec3> ref_Fake_Targets_POS;
};

class LevelHud;
class UIController;

/// Implemented by the component of an enemy template that takes its paths (the creature
/// controller). The level controller looks for it on a fresh copy, root first.
class Enemy_Path_Receiver {
 public:
  virtual void receive_paths(const Enemy_Paths& paths) = 0;

 protected:
  ~Enemy_Path_Receiver() = default;
};

class Scene_Controller : public hf::Component {
 public:
  // ---- set by the scene
  std::vector<hf::TemplateRef> ref_enemies_List;  ///< Enemy templates by kind index, bear first.
  std::vector<hf::ObjectRef> ref_Player_Hit_Pts;   ///< Points on the player enemies head for.
  int32_t hit_Index = 0;                           ///< Which hit point is offered. [Limit: 0..hit points - 1]
  hf::Ref<hf::ui::Text> Enemies_Left;              ///< Kill display, "killed/total".
  hf::Ref<hf::ui::Text> static_score;              ///< Score display, plain decimal.
  hf::ObjectRef animated_score;                    ///< Pop-up with the points of one kill (carries a Text).
  hf::ObjectRef animated_time;                     ///< Pop-up with bonus time (carries a Text).
  hf::ObjectRef ref_playerWeapon;                  ///< The shooter kit's weapon list, for the HUD.
  hf::ObjectRef ref_FPSPlayer;                     ///< The shooter kit's player, for the HUD.
  /// The level's HUD, which the level controller hands the level time when it starts and
  /// calls back on a wave, the won path and the lost one. Required: the scene names it, so
  /// the controller never depends on the HUD having started first.
  hf::Ref<UIController> hud;
  std::vector<hf::Ref<MissionMetas>> ref_modes;    ///< Level data by 1-based mission number (entry 0 unused).
  bool isMock = false;                             ///< Designer's test mode: show a level, prepare nothing.
  int32_t currentLevel = 0;                        ///< Level position in ref_modes[1] used by the test mode.
  hf::TemplateRef Blood_Effect;                    ///< Spawned on hits, removed 1.2 s later.

  // ---- level state
  hf::ObjectRef ref_playerPt;               ///< The hit point offered to enemies now.
  int32_t ref_Total_Enemies = 0;            ///< Enemies of the whole level. [Limit: >= 0]
  int32_t ref_adding_Die_Enemies = 0;       ///< Enemies killed so far; raised by the enemies.
  int32_t ref_gameplay_score = 0;           ///< Sum of the kill points; raised through add_gameplay_score.
  hf::Ref<LevelMeta> ref_currentLevelMeta;  ///< The level being played.
  int32_t default_Length = 0;               ///< Enemies of the current wave.
  int32_t selected_enemyIndex = 0;          ///< Enemy template index of this level.
  int32_t enemeis_Counter = 0;              ///< Deaths counted in the current wave.
  int32_t waves_Counter = 1;                ///< 1-based number of the current wave.
  std::vector<int32_t> total_waves;         ///< The level's wave sizes.
  int32_t total_enemies = 0;                ///< Enemies of the level not yet killed.
  bool is_GameComplete = false;             ///< The last enemy has died.
  int32_t total_bullets_used = 0;           ///< Shots the player fired this level (arrows too); shown on the complete panel. [Limit: >= 0]
  int32_t enemy_Seq_Index = 0;              ///< Next enemy entry to spawn from, round-robin.

  /// Picks and prepares the selected level; a level whose data cannot be played is refused.
  void setLevel();
  /// Starts the first wave. Runs once per level: a second call is logged and ignored.
  void start_Game();
  /// Timed sequence: `length` spawns, one per second of scaled time.
  hf::Routine generate_Enemies(int32_t length);
  /// Where enemies go for on the player.
  hf::ObjectRef get_Player_hit_PT() const { return ref_playerPt; }
  /// An enemy reports its death, exactly once.
  void enemie_Died();
  /// Tells the HUD the level is won (called 3 s after the last death).
  void Game_Complete();
  /// A blood effect at the position of `hitplace`, removed 1.2 s later.
  void Instantiate_Blood(const hf::Transform& hitplace);

  /// Adds kill points to the level score and shows the new score.
  void add_gameplay_score(int32_t points);
  /// Levels of the mission being played; 0 when the mission's data is missing.
  int32_t levels_in_mission() const;
  /// True once setLevel refused the level's data (nothing spawns then).
  bool level_refused() const { return refused_; }

  static void reflect(hf::Reflect<Scene_Controller>& r);

 protected:
  void on_created() override;
  void on_first_run() override;
  void on_frame() override;
  void on_late_frame() override;

 private:
  LevelHud* level_hud() const;
  LevelMeta* pick_level(int32_t mission, int32_t level);
  bool level_playable(const LevelMeta& level);
  void spawn_enemy();
  void start_wave(int32_t length);
  void refresh_hit_point();
  void refresh_kill_display();
  void show_score();

  bool started_ = false;
  bool refused_ = false;
  bool hit_point_warned_ = false;
  int32_t shown_killed_ = -1;  ///< Kill display as last written, so it is formatted only on change.
  int32_t shown_total_ = -1;
};
