#pragma once
// A simpler second gameplay canvas with the same three panels as the HUD (pause, complete,
// failed) and the Pause, Resume, Home and Restart buttons. Unlike UIController it keeps no
// level status and guards nothing: a caller decides when won or lost applies.

#include <string>
#include <vector>

#include "platform/core/engine.h"

class GamePlayCanvasPanel : public hf::Component {
 public:
  hf::ObjectRef ref_LoadingScreen;                 ///< Shown by Home; carries the scene change.
  std::vector<hf::ObjectRef> ref_gameStatusPanel;  ///< Pause, complete, failed, as on the HUD.

  /// A panel button: the click at once, the action 0.1 s of real time later.
  void ButtonClicked(std::string name);
  void GameCompleted();
  void GameCompleteVoiceOver();
  void GameComplete();
  void GameFailed();
  void GameFail();
  void ResetTime();

  static void reflect(hf::Reflect<GamePlayCanvasPanel>& r);

 protected:
  void on_created() override;
  void on_first_run() override;

 private:
  hf::Routine butttonClick(std::string name);
  void show_panel(size_t index, bool show);
};
