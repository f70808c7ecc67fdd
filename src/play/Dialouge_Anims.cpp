#include "play/Dialouge_Anims.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"

namespace {
// Dialog clips are authored slow; twice the speed makes them snappy without re-authoring.
constexpr float kDialogPlaybackSpeed = 2.0f;
// Gives the dialog's object a moment to lay out before it slides in.
constexpr float kSlideInDelay = 0.3f;

struct States {
  const char* in;
  const char* out;
};

States states_of(Dialouge_Anims::dialouge_name name) {
  switch (name) {
    case Dialouge_Anims::dialouge_name::pause: return {"Pause", "Pauser"};
    case Dialouge_Anims::dialouge_name::setting: return {"setting", "settingr"};
    case Dialouge_Anims::dialouge_name::exit: return {"exit", "exitr"};
    default: return {nullptr, nullptr};
  }
}
}  // namespace

void Dialouge_Anims::reflect(hf::Reflect<Dialouge_Anims>& r) {
  r.field("ref_dialouge_name", &Dialouge_Anims::ref_dialouge_name)
      .method("play_Anim", &Dialouge_Anims::play_Anim)
      .method("play_reverse_Anim", &Dialouge_Anims::play_reverse_Anim);
}

void Dialouge_Anims::on_first_run() {
  Game_Controller::Instance().ref_Dialouge_Anim = hf::Ref<Dialouge_Anims>(this);
  ref_Dialouge = hf::Ref<hf::Animator>(object().get_component<hf::Animator>());
  if (hf::Animator* a = ref_Dialouge.get()) a->set_speed(kDialogPlaybackSpeed);
  else spdlog::warn("{} (Dialouge_Anims): no Animator on this object; the dialog will not slide", object().path());
}

void Dialouge_Anims::on_enabled() {
  // The hub holds the dialog shown last, which is the one open: closing slides that one out.
  // Holding the one that first ran last would slide out a dialog already closed (the exit
  // dialog once seen) while the settings vanished without their slide-out.
  Game_Controller::Instance().ref_Dialouge_Anim = hf::Ref<Dialouge_Anims>(this);
  invoke("play_Anim", kSlideInDelay);
}

void Dialouge_Anims::play_Anim() { play_state(states_of(ref_dialouge_name).in); }
void Dialouge_Anims::play_reverse_Anim() { play_state(states_of(ref_dialouge_name).out); }

void Dialouge_Anims::play_state(const char* state) {
  if (state == nullptr) return;
  if (hf::Animator* a = ref_Dialouge.get()) a->play(state);
}
