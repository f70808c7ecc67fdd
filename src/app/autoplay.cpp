#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "enemies/Enemy_AI.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/input/input_mapping.h"
#include "platform/kits/car/car_kit.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_weapons.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/touch_feed.h"
#include "platform/ui/ui.h"
#include "platform/world/world.h"
#include "play/Scene_Controller.h"
#include "play/UIController.h"
#include "player/GPButtonsHandler.h"
#include "player/InputControl.h"
#include "player/player_links.h"

namespace hf::app {

namespace {

// The shipped missions and their levels, as the mission and level screens count them (a
// direct start skips those screens, so the hub learns the counts here).
constexpr int kShippedMissions = 3;
constexpr int kLevelsPerMission = 11;
constexpr int kHelicopter = 3;

// A headless run's screen, as the HUD is laid out for it.
constexpr int kHeadlessWidth = 1280;
constexpr int kHeadlessHeight = 720;

// An autoplayed level ends by itself (won, or lost on the countdown); this many frames is
// past the longest countdown of the shipped levels, so a run that never ends is a fault.
constexpr int64_t kAutoplayFrameLimit = 60 * 60 * 15;

// Frames stepped after the level's end panel shows, so its own first run (gold, time stop)
// happens before the run ends.
constexpr int kSettleFrames = 2;

// The bot's finger for taps; fingers of people start at 0 and the mouse plays -1.
constexpr int32_t kBotFinger = 9;

// Driving: the car closes in to this distance, then the bot gets out and shoots. Prey is
// alarmed within 15 m, so this keeps the herd calm until the first shot.
constexpr float kLeaveCarDistance = 32.0f;
// Full steering lock for a target this far off the bonnet's line.
constexpr float kSteerFullDegrees = 35.0f;
// Top speed the bot drives at: enough to close a hundred metres in a few seconds, slow enough
// to turn on a hillside.
constexpr float kCruiseKmh = 45.0f;
// A car that moves slower than this for kStuckSeconds while the bot asks for throttle is
// stuck on a tree or a slope; the bot gets out and walks.
constexpr float kStuckKmh = 2.0f;
constexpr double kStuckSeconds = 2.5;
// The switch to on foot takes 1.5 s; the bot waits this long before it decides again.
constexpr double kLeavingSeconds = 2.0;

// On foot: the fastest the bot turns its view in one frame, degrees (about 540 degrees a
// second at 60 Hz, a quick flick of a mouse).
constexpr float kMaxTurnDegrees = 9.0f;
// It fires when, after this frame's turn, the view is within this of the aim point, degrees.
constexpr float kFireToleranceDegrees = 0.05f;
// Walks towards the target beyond this distance, sprints beyond the second.
constexpr float kEngageDistance = 45.0f;
constexpr float kSprintDistance = 80.0f;
// A target another animal must be this much nearer than to take over, so the aim does not
// flicker between two animals at about the same distance.
constexpr float kSwitchTargetShare = 0.6f;

// Heal with a medical kit below this health, no more often than every kHealSeconds.
constexpr float kHealBelow = 0.45f;
constexpr double kHealSeconds = 2.0;
constexpr double kSkipSeconds = 1.0;

// Aim point on an animal: its chest hit zone (head and chest take 50, the body 25).
constexpr const char* kAimZone = "Chest";
constexpr float kAimHeightFallback = 1.0f;

constexpr const char* kFireKey = "Gamepad Right Trigger";
constexpr const char* kReloadKey = "R";
constexpr const char* kVehicleKey = "F";
constexpr const char* kForwardKey = "W";
constexpr const char* kSprintKey = "Left Shift";

float wrap_degrees(float d) {
  d = std::fmod(d + 180.0f, 360.0f);
  if (d < 0.0f) d += 360.0f;
  return d - 180.0f;
}

struct LevelServices {
  std::unique_ptr<Input> input;
  std::unique_ptr<Autoplayer> bot;
};

LevelServices& level_services() {
  static LevelServices s;
  return s;
}

// Headless runs have no window to feed input: this one is latched every frame and its
// touches go to the widgets first, exactly as the window frontend hands them on.
void install_headless_input(Engine& engine, LevelServices& s) {
  s.input = std::make_unique<Input>();
  Input* in = s.input.get();
  in->set_screen_size(kHeadlessWidth, kHeadlessHeight);
  ui::set_screen_size(kHeadlessWidth, kHeadlessHeight);
  services().input = in;
  engine.add_system(SystemPhase::Input, "input", [in](float) { in->begin_frame(); });
  ui::install_touch_feed(*in);
}

GPButtonsHandler* mode_switcher() { return Game_Controller::Instance().ref_gpButtonsHandler.get(); }

FpsPlayer* kit_player() { return dynamic_cast<FpsPlayer*>(Game_Controller::Instance().ref_FPS_Player.get()); }

}  // namespace

PlayChoice& play_choice() {
  static PlayChoice choice;
  return choice;
}

namespace {
struct ParsedPlayOptions {
  int mission = 0, level = 0, vehicle = 0;
  CLI::Option* mission_opt = nullptr;
  CLI::Option* level_opt = nullptr;
  CLI::Option* vehicle_opt = nullptr;
};
ParsedPlayOptions& parsed() {
  static ParsedPlayOptions p;
  return p;
}
}  // namespace

void add_play_options(CLI::App& cli) {
  ParsedPlayOptions& p = parsed();
  p.mission_opt = cli.add_option("--mission", p.mission, "Start straight in this mission's scene (1-3)")
                      ->check(CLI::Range(1, kShippedMissions));
  // A level on its own names no scene to play it in.
  p.level_opt = cli.add_option("--level", p.level, "Level of that mission to play (1-11)")
                    ->check(CLI::Range(1, kLevelsPerMission))
                    ->needs(p.mission_opt);
  p.vehicle_opt = cli.add_option("--vehicle", p.vehicle, "Vehicle: 0-2 a car, 3 the helicopter")
                      ->check(CLI::Range(0, kHelicopter));
  cli.add_flag("--autoplay", play_choice().autoplay,
               "Let the bot play the level; a headless run exits 0 when won, 3 when lost");
}

void finish_play_options(Options& opt) {
  PlayChoice& c = play_choice();
  const ParsedPlayOptions& p = parsed();
  if (p.mission_opt != nullptr && p.mission_opt->count() > 0) c.mission = p.mission;
  if (p.level_opt != nullptr && p.level_opt->count() > 0) c.level = p.level;
  if (p.vehicle_opt != nullptr && p.vehicle_opt->count() > 0) c.vehicle = p.vehicle;
  if (c.mission && opt.scene.empty()) opt.scene = fmt::format("Mission{}", *c.mission);
  if (c.autoplay && !c.mission && opt.scene.empty())
    spdlog::warn("--autoplay without --mission: the bot waits for a level to start");
}

void prepare_play(Engine& engine, bool headless) {
  LevelServices& s = level_services();
  if (headless && services().input == nullptr) install_headless_input(engine, s);

  const PlayChoice& c = play_choice();
  if (c.mission || c.level || c.vehicle) {
    Game_Controller& hub = Game_Controller::Instance();
    if (hub.totalMissions <= 0) hub.totalMissions = kShippedMissions;
    if (hub.totalLevels <= 0) hub.totalLevels = kLevelsPerMission;
    if (c.mission) hub.selected_Mission = *c.mission;
    if (c.level) hub.selected_Level = *c.level;
    if (c.vehicle) hub.active_Car_no = *c.vehicle;
    spdlog::info("starting mission {} level {} in {}", hub.selected_Mission, hub.selected_Level,
                 hub.active_Car_no == kHelicopter ? "the helicopter" : fmt::format("car {}", hub.active_Car_no));
  }
  if (c.autoplay) s.bot = std::make_unique<Autoplayer>(engine);
}

LevelOutcome level_outcome() {
  const UIController* ui = Game_Controller::Instance().ref_UIController.get();
  if (ui == nullptr) return LevelOutcome::kPlaying;
  auto shown = [&](size_t i) {
    const SceneObject* p = i < ui->ref_gameStatusPanel.size() ? ui->ref_gameStatusPanel[i].get() : nullptr;
    return p != nullptr && p->active_in_hierarchy();
  };
  if (shown(1)) return LevelOutcome::kWon;
  if (shown(2)) return LevelOutcome::kLost;
  return LevelOutcome::kPlaying;
}

int run_autoplay(Engine& engine, const Options& opt) {
  const int64_t limit = opt.frames.value_or(kAutoplayFrameLimit);
  LevelOutcome outcome = LevelOutcome::kPlaying;
  int64_t frame = 0;
  while (frame < limit && outcome == LevelOutcome::kPlaying) {
    engine.step(opt.dt);
    ++frame;
    outcome = level_outcome();
  }
  // A panel first runs the frame after it is shown: that is when the complete panel pays the
  // score out as gold and either panel stops time.
  for (int i = 0; i < kSettleFrames && outcome != LevelOutcome::kPlaying; ++i) engine.step(opt.dt);
  const Game_Controller& hub = Game_Controller::Instance();
  const Scene_Controller* level = hub.ref_Scene_Controller.get();
  const int32_t score = level != nullptr ? level->ref_gameplay_score : 0;
  const int32_t killed = level != nullptr ? level->ref_adding_Die_Enemies : 0;
  const int32_t total = level != nullptr ? level->ref_Total_Enemies : 0;
  const char* result = outcome == LevelOutcome::kWon ? "won" : outcome == LevelOutcome::kLost ? "lost" : "unfinished";
  const FpsPlayer* fps = kit_player();
  const FpsWeapons* weapons = fps != nullptr ? fps->weapons.get() : nullptr;
  const int32_t shots = weapons != nullptr ? weapons->shots_fired() : 0;
  const int32_t pulls = level_services().bot ? level_services().bot->trigger_pulls() : 0;
  HF_TRACE("autoplay_result", {{"result", result}, {"score", score}, {"killed", killed}, {"total", total},
                            {"shots", shots}, {"trigger_pulls", pulls}, {"frames", frame},
                            {"seconds", engine.time().time}});
  std::printf("%s\n", fmt::format("{}: mission {} level {}, score {} ({} of {} animals, {} shots, {:.1f} s)", result,
                                  hub.selected_Mission, hub.selected_Level, score, killed, total, shots,
                                  engine.time().time)
                          .c_str());
  std::fflush(stdout);
  return outcome == LevelOutcome::kWon ? 0 : 3;
}

// ---- the bot

struct Autoplayer::Target {
  Enemy_AI* creature = nullptr;
  glm::vec3 aim{0.0f};  ///< World point to shoot at.
  float rank = 0.0f;    ///< Distance, m; shortened for the animal already aimed at.
};

Autoplayer::Autoplayer(Engine& engine) : engine_(engine) {
  system_ = engine.add_system(SystemPhase::Late, "autoplayer", [this](float) { step(); });
}

Autoplayer::~Autoplayer() {
  // The engine may already be gone at process exit; then so is its system.
  if (Engine::current_or_null() == &engine_) engine_.remove_system(system_);
}

void Autoplayer::release_pulses() {
  Input* in = services().input;
  if (in == nullptr) return;
  if (!pulsed_.empty()) in->release_key(pulsed_);
  pulsed_.clear();
  if (tapping_) in->touch_up(kBotFinger);
  tapping_ = false;
}

void Autoplayer::pulse(const char* key) {
  if (!pulsed_.empty()) return;  // one pulse at a time: a key changes once a frame
  services().input->press_key(key);
  pulsed_ = key;
}

void Autoplayer::hold(const char* key, bool& state, bool down) {
  if (state == down) return;
  if (down) services().input->press_key(key);
  else services().input->release_key(key);
  state = down;
}

void Autoplayer::tap(const SceneObject& widget) {
  if (tapping_) return;
  Input* in = services().input;
  const glm::vec2 drawable = ui::rect_of(widget).center();
  const float scale = in->screen_width() > 0 ? ui::screen_size().x / static_cast<float>(in->screen_width()) : 1.0f;
  const glm::vec2 window = drawable / std::max(scale, 1e-3f);
  in->touch_down(kBotFinger, {window.x, static_cast<float>(in->screen_height()) - window.y});
  tapping_ = true;
}

void Autoplayer::stop_driving() {
  if (!steering_) return;
  services().input->set_axis("Vertical", 0.0f);
  services().input->set_axis("Horizontal", 0.0f);
  steering_ = false;
}

void Autoplayer::idle_on_foot() {
  hold(kForwardKey, holding_forward_, false);
  hold(kSprintKey, holding_sprint_, false);
}

void Autoplayer::drive(const Target& target) {
  Input& in = *services().input;
  GPButtonsHandler* gp = mode_switcher();
  SceneObject* car = gp != nullptr ? gp->PlayerCar.get() : nullptr;
  CarController* controller = car != nullptr ? car->get_component<CarController>() : nullptr;
  if (controller == nullptr) return;
  const double now = engine_.time().time;
  const glm::vec3 pos = car->transform().position();
  const glm::vec2 to{target.aim.x - pos.x, target.aim.z - pos.z};
  const float dist = glm::length(to);
  const float speed = controller->speed_kmh();

  bool leave = dist < kLeaveCarDistance;
  if (steering_ && std::fabs(speed) < kStuckKmh) {
    if (stuck_since_ < 0.0) stuck_since_ = now;
    if (now - stuck_since_ > kStuckSeconds) leave = true;
  } else {
    stuck_since_ = -1.0;
  }
  if (leave) {
    // Brake to a stop (the axis brakes while moving and would reverse once stopped), then out.
    steering_ = true;
    in.set_axis("Horizontal", 0.0f);
    if (speed > kStuckKmh) {
      in.set_axis("Vertical", -1.0f);
      return;
    }
    stop_driving();
    pulse(kVehicleKey);
    left_car_at_ = now;
    stuck_since_ = -1.0;
    return;
  }
  const glm::vec3 f3 = car->transform().forward();
  const glm::vec2 fwd = glm::length(glm::vec2(f3.x, f3.z)) > 1e-4f ? glm::normalize(glm::vec2(f3.x, f3.z)) : glm::vec2(0, 1);
  const glm::vec2 dir = to / std::max(dist, 1e-3f);
  // Signed angle from the bonnet to the target, + towards the car's +x: the way a positive
  // "Horizontal" steers the car kit.
  const float angle = glm::degrees(std::atan2(fwd.y * dir.x - fwd.x * dir.y, glm::dot(fwd, dir)));
  const float steer = std::clamp(angle / kSteerFullDegrees, -1.0f, 1.0f);
  float throttle = std::fabs(angle) > 90.0f ? 0.5f : 1.0f;
  if (speed > kCruiseKmh) throttle = 0.0f;
  in.set_axis("Horizontal", steer);
  in.set_axis("Vertical", throttle);
  steering_ = true;
}

void Autoplayer::fight(const Target& target) {
  Input& in = *services().input;
  FpsPlayer* fps = kit_player();
  if (fps == nullptr) return;
  const glm::vec3 eye = fps->eye_position();
  const glm::vec3 d = target.aim - eye;
  const float horizontal = glm::length(glm::vec2(d.x, d.z));
  const float dist = glm::length(d);
  const float want_yaw = glm::degrees(std::atan2(d.x, d.z));
  const float want_pitch = glm::degrees(std::atan2(d.y, horizontal));
  const float yaw_error = wrap_degrees(want_yaw - fps->yaw());
  const float pitch_error = want_pitch - fps->pitch();
  const float turn_yaw = std::clamp(yaw_error, -kMaxTurnDegrees, kMaxTurnDegrees);
  const float turn_pitch = std::clamp(pitch_error, -kMaxTurnDegrees, kMaxTurnDegrees);
  // Mouse motion turns the view by look_sensitivity degrees a pixel, times the player's
  // sensitivity setting; the axis counts pixels at kMouseAxisPerPixel.
  const InputControl* controls = player_links::input_control();
  const float sensitivity = std::max(fps->look_sensitivity * (controls != nullptr ? controls->look_scale : 1.0f), 1e-3f);
  in.set_axis("Mouse X", turn_yaw / sensitivity * input_map::kMouseAxisPerPixel);
  in.set_axis("Mouse Y", turn_pitch / sensitivity * input_map::kMouseAxisPerPixel);
  const float left_after = std::max(std::fabs(yaw_error - turn_yaw), std::fabs(pitch_error - turn_pitch));

  // Nothing but the animal on the line of fire (the shot passes the shooter's own vehicle).
  bool clear = false;
  if (dist > 1e-3f) {
    const glm::vec3 dir = d / dist;
    glm::vec3 from = eye;
    const SceneObject* own_root = &fps->object().root();
    for (int i = 0; i < 4; ++i) {
      std::optional<WorldHit> hit = ray_cast(from, dir, dist + 2.0f);
      if (!hit) break;
      if (hit->root() == own_root) {
        from = hit->point + dir * 0.05f;
        continue;
      }
      clear = hit->root() == &target.creature->object().root();
      break;
    }
  }

  FpsWeapons* weapons = fps->weapons.get();
  const FpsWeapon* gun = weapons != nullptr ? weapons->in_hand() : nullptr;
  if (gun != nullptr && gun->bullets_left == 0 && gun->reserve_ammo > 0 && !weapons->reloading()) {
    pulse(kReloadKey);
  } else if (gun != nullptr && clear && left_after <= kFireToleranceDegrees && gun->bullets_left > 0 && !weapons->reloading()) {
    pulse(kFireKey);
    ++trigger_pulls_;
  }
  const bool approach = dist > kEngageDistance || !clear;
  hold(kForwardKey, holding_forward_, approach);
  hold(kSprintKey, holding_sprint_, approach && dist > kSprintDistance);
}

void Autoplayer::step() {
  Input* in = services().input;
  if (in == nullptr) return;
  release_pulses();
  Game_Controller& hub = Game_Controller::Instance();
  UIController* ui = hub.ref_UIController.get();
  if (ui == nullptr || ui->ref_gameStatus == UIController::GameStatus::Complete) {
    stop_driving();
    idle_on_foot();
    return;
  }
  const double now = engine_.time().time;
  if (SceneObject* skip = ui->ref_skip.get(); skip != nullptr && skip->active_in_hierarchy()) {
    if (now - last_skip_ > kSkipSeconds) {
      tap(*skip);
      last_skip_ = now;
    }
    return;
  }

  GPButtonsHandler* gp = mode_switcher();
  if (gp == nullptr) return;
  FpsPlayer* fps = kit_player();
  const bool on_foot = fps != nullptr && fps->object().active_in_hierarchy() && !fps->dead();

  // A medical kit when the health bar runs low.
  if (const ui::Image* bar = ui->ref_HealthBar.get(); bar != nullptr && bar->fill_amount() < kHealBelow &&
                                                       now - last_heal_ > kHealSeconds) {
    if (SceneObject* heal = engine_.find_path("HUD/Gameplay/Heal"); heal != nullptr && heal->active_in_hierarchy()) {
      tap(*heal);
      last_heal_ = now;
    }
  }

  // The nearest live animal to where the player is.
  glm::vec3 from{0.0f};
  if (on_foot) from = fps->object().transform().position();
  else if (SceneObject* car = gp->PlayerCar.get()) from = car->transform().position();
  Target best;
  for (SceneObject* root : engine_.roots()) {
    Enemy_AI* ai = root->get_component<Enemy_AI>();
    if (ai == nullptr || !root->active_in_hierarchy() || ai->health <= 0.0f ||
        ai->ref_enemyStatus == Enemy_AI::enemyStatus::death)
      continue;
    const Transform* zone = root->transform().find_child(kAimZone);
    const glm::vec3 aim = zone != nullptr ? zone->position() : root->transform().position() + glm::vec3(0, kAimHeightFallback, 0);
    // The animal already aimed at keeps the bot's attention unless another is much nearer,
    // so the view does not flicker between two at about the same distance.
    const float rank = ai == target_.get() ? glm::distance(from, aim) * kSwitchTargetShare : glm::distance(from, aim);
    if (best.creature == nullptr || rank < best.rank) best = Target{ai, aim, rank};
  }
  target_ = best.creature != nullptr ? Ref<Component>(best.creature) : Ref<Component>();
  if (best.creature == nullptr) {
    stop_driving();
    idle_on_foot();
    return;
  }

  if (left_car_at_ >= 0.0 && now - left_car_at_ < kLeavingSeconds) return;
  if (gp->flying()) {
    pulse(kVehicleKey);  // on foot to shoot: nothing can be fired from the pilot's seat
    left_car_at_ = now;
    return;
  }
  if (!gp->helicopter_level() && gp->layout() == GPButtonsHandler::Layout::Driving && !on_foot) {
    drive(best);
    return;
  }
  stop_driving();
  if (on_foot) fight(best);
  else idle_on_foot();  // a cut-scene holds the player
}

}  // namespace hf::app
