/*
 * Shows the pause, complete and failed panels of a gameplay canvas and acts on its buttons. A
 * click goes from ButtonClicked into a routine that plays the sound, waits in real time and then
 * acts on the name. A level's end arrives through GameCompleted or GameFailed, which only schedule
 * the later steps by name. Both paths change panels through show_panel, and a scene without a
 * sound controller simply stays silent.
 */
#include "play/GamePlayCanvasPanel.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "play/Sound_Controller.h"

namespace {
// The same timings as the HUD, so both canvases end a level alike.
constexpr float kButtonActDelay = 0.1f;
constexpr float kVoiceOverDelay = 2.0f;
constexpr float kCompletePanelDelay = 7.0f;
constexpr float kFailPanelDelay = 0.24f;
// These numbers index both ref_gameStatusPanel and kPanelNames, so the constants, the name table
// and the scene's list must keep the same order.
constexpr size_t kPausePanel = 0;
constexpr size_t kCompletePanel = 1;
constexpr size_t kFailedPanel = 2;
constexpr const char* kPanelNames[] = {"pause", "complete", "failed"};

Sound_Controller* sound() { return Game_Controller::Instance().ref_soundController.get(); }
}  // namespace

void GamePlayCanvasPanel::reflect(hf::Reflect<GamePlayCanvasPanel>& r) {
  r.field("ref_LoadingScreen", &GamePlayCanvasPanel::ref_LoadingScreen)
      .field("ref_gameStatusPanel", &GamePlayCanvasPanel::ref_gameStatusPanel)
      .method("ButtonClicked", &GamePlayCanvasPanel::ButtonClicked)
      .method("GameCompleted", &GamePlayCanvasPanel::GameCompleted)
      .method("GameCompleteVoiceOver", &GamePlayCanvasPanel::GameCompleteVoiceOver)
      .method("GameComplete", &GamePlayCanvasPanel::GameComplete)
      .method("GameFailed", &GamePlayCanvasPanel::GameFailed)
      .method("GameFail", &GamePlayCanvasPanel::GameFail)
      .method("ResetTime", &GamePlayCanvasPanel::ResetTime);
}

void GamePlayCanvasPanel::on_created() {
  if (Sound_Controller* s = sound())
    if (hf::AudioSource* bg = s->ref_AudioSourceBG.get()) bg->stop();
}

void GamePlayCanvasPanel::on_first_run() {
  Game_Controller::Instance().ref_GamePlayCanvas = hf::Ref<GamePlayCanvasPanel>(this);
}

// The name travels by value because the routine still reads it after its wait, when a reference to
// the caller's string could already dangle.
void GamePlayCanvasPanel::ButtonClicked(std::string name) { start_routine(butttonClick(std::move(name))); }

hf::Routine GamePlayCanvasPanel::butttonClick(std::string name) {
  if (Sound_Controller* s = sound()) s->_BtnSound();
  // Real time is needed here: Pause sets the time scale to 0, and a scaled wait would then never
  // end for Resume.
  co_await hf::wait_realtime(kButtonActDelay);
  if (name == "Pause") {
    engine().set_time_scale(0.0f);
    show_panel(kPausePanel, true);
  } else if (name == "Resume") {
    engine().set_time_scale(1.0f);
    show_panel(kPausePanel, false);
  } else if (name == "Home") {
    if (hf::SceneObject* loading = ref_LoadingScreen.get()) loading->set_active(true);
    else spdlog::error("{} (GamePlayCanvasPanel): no ref_LoadingScreen to carry the way home", object().path());
  } else if (name == "Restart") {
    // The time scale outlives the scene: a Restart from the pause panel would otherwise
    // reload the level frozen.
    engine().set_time_scale(1.0f);
    engine().reload_scene();
  } else {
    // An unknown name has had its click and its wait by now, but changes nothing and leaves no
    // trace record.
    co_return;
  }
  HF_TRACE("button_acted", {{"button", name}, {"by", "GamePlayCanvasPanel"}});
}

// Both delays count from this call, so the voice-over comes at 2 s and the panel at 7 s, five
// seconds after it.
void GamePlayCanvasPanel::GameCompleted() {
  invoke("GameCompleteVoiceOver", kVoiceOverDelay);
  invoke("GameComplete", kCompletePanelDelay);
}

void GamePlayCanvasPanel::GameCompleteVoiceOver() {
  if (Sound_Controller* s = sound()) s->playGameComplete();
}

void GamePlayCanvasPanel::GameComplete() { show_panel(kCompletePanel, true); }
void GamePlayCanvasPanel::GameFailed() { invoke("GameFail", kFailPanelDelay); }
void GamePlayCanvasPanel::GameFail() { show_panel(kFailedPanel, true); }
void GamePlayCanvasPanel::ResetTime() { engine().set_time_scale(1.0f); }

// An index past the list and an empty entry both end as null and are logged alike; nothing is
// shown then.
void GamePlayCanvasPanel::show_panel(size_t index, bool show) {
  hf::SceneObject* panel = index < ref_gameStatusPanel.size() ? ref_gameStatusPanel[index].get() : nullptr;
  if (panel == nullptr) {
    spdlog::error("{} (GamePlayCanvasPanel): ref_gameStatusPanel[{}] (the {} panel) is not set; it holds {}",
                  object().path(), index, kPanelNames[index], ref_gameStatusPanel.size());
    return;
  }
  // Read before set_active, so the trace records only a change from hidden to shown, not a
  // repeated show.
  const bool was_shown = panel->active_self();
  panel->set_active(show);
  if (show && !was_shown) HF_TRACE("panel_shown", {{"panel", kPanelNames[index]}, {"by", "GamePlayCanvasPanel"}});
}
