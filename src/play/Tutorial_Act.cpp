#include "play/Tutorial_Act.h"

#include "core/Game_Controller.h"
#include "play/UIController.h"

void Tutorial_Act::reflect(hf::Reflect<Tutorial_Act>& r) {
  r.method("start_FailVideo", &Tutorial_Act::start_FailVideo).method("callGameOver", &Tutorial_Act::callGameOver);
}
HF_REGISTER_COMPONENT(Tutorial_Act);

void Tutorial_Act::on_first_run() { Game_Controller::Instance().ref_gameFailedVideo = hf::Ref<Tutorial_Act>(this); }

void Tutorial_Act::start_FailVideo() { start_routine(fail_next_frame()); }

hf::Routine Tutorial_Act::fail_next_frame() {
  co_await hf::next_frame();
  callGameOver();
}

void Tutorial_Act::callGameOver() {
  if (UIController* hud = Game_Controller::Instance().ref_UIController.get()) hud->fail_level("cut-scene");
}
