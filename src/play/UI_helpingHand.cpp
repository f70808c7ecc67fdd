/*
 * Runs a progress bar by frames: showing activates the panel, each later frame adds to the fill
 * and rewrites the text, and a full bar triggers the reset that hides the panel again. The first
 * run registers the component with the game controller.
 */
#include "play/UI_helpingHand.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"

void UI_helpingHand::reflect(hf::Reflect<UI_helpingHand>& r) {
  r.field("loading_value", &UI_helpingHand::loading_value)
      .field("helpingHand", &UI_helpingHand::helpingHand)
      .field("helping_Loader", &UI_helpingHand::helping_Loader)
      .field("ref_healing", &UI_helpingHand::ref_healing)
      .field("isFinished", &UI_helpingHand::isFinished)
      .method("show_helpingLoader", &UI_helpingHand::show_helpingLoader)
      .method("reset_helpingLoader", &UI_helpingHand::reset_helpingLoader);
}

void UI_helpingHand::on_first_run() {
  Game_Controller::Instance().ref_UIHelpingHand = hf::Ref<UI_helpingHand>(this);
}

// Looked up from the loader on each call; null when the loader is missing or has no parent, so
// callers must test it.
hf::SceneObject* UI_helpingHand::panel() const {
  hf::ui::Image* loader = helping_Loader.get();
  return loader ? loader->object().parent() : nullptr;
}

void UI_helpingHand::show_helpingLoader() {
  if (hf::SceneObject* p = panel()) p->set_active(true);
  else spdlog::error("{} (UI_helpingHand): helping_Loader has no parent panel to show", object().path());
}

// Emptying the fill matters: a bar left full would be reset again on the next frame after showing.
void UI_helpingHand::reset_helpingLoader() {
  isFinished = false;
  if (hf::SceneObject* p = panel()) p->set_active(false);
  if (hf::ui::Image* loader = helping_Loader.get()) loader->set_fill_amount(0.0f);
}

void UI_helpingHand::on_frame() {
  hf::ui::Image* loader = helping_Loader.get();
  hf::SceneObject* p = panel();
  if (loader == nullptr || p == nullptr) return;
  if (p->active_in_hierarchy()) {
    // A step of 0.01 fills an empty bar in about 100 frames, so the duration depends on the frame
    // rate.
    loader->set_fill_amount(loader->fill_amount() + loading_value);
    // nearbyint rounds halves to the even neighbour under the default rounding mode.
    const int percent = static_cast<int>(std::nearbyint(loader->fill_amount() * 100.0f));
    if (hf::ui::Text* t = ref_healing.get()) t->set_text("Bomb Defusing : " + std::to_string(percent) + " %");
  }
  if (!isFinished && loader->fill_amount() >= 1.0f) reset_helpingLoader();
}
