#include "play/BaseUI.h"

#include "core/Game_Controller.h"
#include "play/Sound_Controller.h"

namespace {
// Every button of the game acts 0.1 s after its click; real time, as these panels sit over a
// stopped game.
constexpr float kButtonActDelay = 0.1f;
}  // namespace

void BaseUI::reflect(hf::Reflect<BaseUI>& r) { r.method("ButtonClicked", &BaseUI::ButtonClicked); }

void BaseUI::ButtonClicked(std::string name) { start_routine(butttonClick(std::move(name))); }

hf::Routine BaseUI::butttonClick(std::string name) {
  if (Sound_Controller* s = Game_Controller::Instance().ref_soundController.get()) s->_BtnSound();
  co_await hf::wait_realtime(kButtonActDelay);
  (void)name;  // the panels built on this base have no actions of their own
}
