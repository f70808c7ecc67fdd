#pragma once
// Stand-ins for the pieces of a level that later subsystems bring: an enemy that only dies
// when told (or after a set time), paying its kill points the way a creature does, and a
// fixture that sets up the services a mission scene needs. The benchmark uses them too.

#include <string>
#include <vector>

#include "core/Game_Controller.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "play/Scene_Controller.h"

namespace hf::test {

/// An enemy with no behaviour of its own: Die() reports the death, raises the kill count,
/// shows its points and pays them into the score 0.8 s later, as a creature would.
class Play_Stand_In_Enemy : public Component, public Enemy_Path_Receiver {
 public:
  int32_t kill_points = 10;  ///< Points paid into the level score.
  float die_after = -1.0f;   ///< Seconds after its first run it dies by itself; < 0: only when told.
  Enemy_Paths paths;
  bool got_paths = false;
  bool dead = false;

  static void reflect(Reflect<Play_Stand_In_Enemy>& r) {
    r.field("kill_points", &Play_Stand_In_Enemy::kill_points)
        .field("die_after", &Play_Stand_In_Enemy::die_after)
        .method("Die", &Play_Stand_In_Enemy::Die)
        .method("pay_points", &Play_Stand_In_Enemy::pay_points);
  }
  static void register_type() {
    static const bool done = [] {
      TypeRegistry::global().add<Play_Stand_In_Enemy>("Play_Stand_In_Enemy");
      return true;
    }();
    (void)done;
  }

  void receive_paths(const Enemy_Paths& p) override {
    paths = p;
    got_paths = true;
  }
  void Die() {
    if (dead) return;
    dead = true;
    Scene_Controller* level = Game_Controller::Instance().ref_Scene_Controller.get();
    if (level == nullptr) return;
    level->enemie_Died();
    ++level->ref_adding_Die_Enemies;
    if (SceneObject* popup = level->animated_score.get()) popup->set_active(true);
    invoke("pay_points", kPayDelay);
    engine().destroy(&object(), kCorpseSeconds);
  }
  void pay_points() {
    Scene_Controller* level = Game_Controller::Instance().ref_Scene_Controller.get();
    if (level == nullptr) return;
    if (SceneObject* popup = level->animated_score.get()) popup->set_active(false);
    level->add_gameplay_score(kill_points);
  }

  static constexpr float kPayDelay = 0.8f;
  static constexpr float kCorpseSeconds = 5.0f;

 protected:
  void on_first_run() override {
    if (die_after >= 0.0f) invoke("Die", die_after);
  }
};

/// Every live stand-in enemy, in creation order.
inline std::vector<Play_Stand_In_Enemy*> live_enemies(Engine& e) {
  std::vector<Play_Stand_In_Enemy*> out;
  for (SceneObject* root : e.roots())
    if (auto* enemy = root->get_component<Play_Stand_In_Enemy>(); enemy && !enemy->dead) out.push_back(enemy);
  return out;
}

/// The sound, input and widget services a mission scene needs, on top of the engine and the
/// store. `attach` latches the scripted input at the start of every frame of `engine`.
struct PlayServices {
  PlayServices() : clips(std::string(HF_SOURCE_DIR) + "/assets/sounds") {
    Play_Stand_In_Enemy::register_type();
    services().audio = &audio;
    services().clips = &clips;
    services().input = &input;
    ui::set_screen_size(1280, 720);
    ui::reset();
  }
  ~PlayServices() {
    services().audio = nullptr;
    services().clips = nullptr;
    services().input = nullptr;
  }
  void attach(Engine& engine) {
    engine.add_system(SystemPhase::Input, "input", [this](float) { input.begin_frame(); });
  }
  SilentAudioBackend audio;
  AudioClipLibrary clips;
  Input input;
};

}  // namespace hf::test
