#pragma once
// The main menu, screen 0: starts the play flow and opens the settings, free-coins, exit and
// daily-reward dialogues and the language screen. It owns the flag that tells the store it was
// entered from the play flow, and keeps the top bar showing Exit exactly while it is shown.

#include <string>

#include "menus/TopBarUI.h"
#include "platform/core/engine.h"

class MainMenuUI : public hf::Component, public TopBarMenu {
 public:
  hf::ObjectRef SettingDialouge;  ///< The settings dialogue (Setting_Screen).
  hf::ObjectRef ExitDialouge;     ///< The exit dialogue (Exit_Screen).
  hf::ObjectRef Daily_Panel;      ///< The daily reward panel.
  bool enable = false;            ///< Set while hidden: the next showing swaps the top bar buttons.
  hf::ObjectRef Video_Dialouge;   ///< The free-coins dialogue (Video_Screen).
  hf::ObjectRef Language_Pannel;  ///< Hidden each time the menu is shown.
  /// True while the player is in the play flow (level selection's Next); the store shows its
  /// Continue button only then.
  bool isplaypressed = false;

  /// "Play", "Setting", "FreeCoins", "Exit", "Daily_Reward", "Game_Featured", "Language".
  void ButtonClicked(std::string name);

  void leave_play_flow() override { isplaypressed = false; }
  void ask_to_exit() override { ButtonClicked("Exit"); }
  bool close_settings() override;

  static void reflect(hf::Reflect<MainMenuUI>& r);

 protected:
  void on_first_run() override;
  void on_enabled() override;
  void on_disabled() override;

 private:
  hf::Routine butttonClick(std::string name);
};
