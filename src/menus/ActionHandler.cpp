/*
 * Keeps one hub object alive across scene loads and forwards the two menu requests to static
 * signals, which work without any instance.
 */
#include "menus/ActionHandler.h"

void ActionHandler::reflect(hf::Reflect<ActionHandler>& r) {
  r.method("setUIScreen", &ActionHandler::set_ui_screen_method).method("Update_UI", &ActionHandler::update_ui_method);
}

void ActionHandler::on_created() {
  // Recreating the registered copy itself must not destroy it, hence the comparison with this.
  if (instance.alive() && instance.get() != this) {
    engine().destroy(&object());
    return;
  }
  instance = hf::Ref<ActionHandler>(this);
  engine().keep_across_loads(&object());
}

void ActionHandler::setUIScreen(int32_t screenIndex) { ref_UIScreens.emit(screenIndex); }

void ActionHandler::Update_UI() { ref_UpdateUI.emit(); }
