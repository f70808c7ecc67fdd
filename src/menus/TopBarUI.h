#pragma once
// The bar above every menu screen: Back or Exit (Exit exactly while the main menu is shown),
// the gold counter, and shortcuts to the store, the free coins and the maker's other games. It
// also answers the device back key: on the main menu it opens the exit dialogue, elsewhere it
// goes back one screen. The "More Games" buttons (this bar's and the main menu's, which do the
// same) show only when a promotion server is set: without one the maker's games are not ours
// to advertise from here, and a button that leads nowhere is worse than none.

#include <cstdint>
#include <string>
#include <vector>

#include "menus/ActionHandler.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

/// What the bar asks of the main menu. The main menu is above the bar (it swaps the bar's
/// buttons), so the bar knows it only through this, found behind the hub's main-menu reference.
class TopBarMenu {
 public:
  /// The store is being entered to browse, not in the play flow.
  virtual void leave_play_flow() = 0;
  /// Opens the exit dialogue, as the menu's own Exit button does.
  virtual void ask_to_exit() = 0;
  /// Closes the settings dialogue as its OK does, when it is open; false when it was not.
  virtual bool close_settings() = 0;

 protected:
  ~TopBarMenu() = default;
};

class TopBarUI : public hf::Component {
 public:
  /// The maker's developer page in the Android app store, behind "MoreApps".
  static constexpr const char* kMoreAppsLink = "https://play.google.com/store/apps/developer?id=Huntfall+Games";

  hf::ObjectRef BackButton;         ///< Shown on every screen but the main menu.
  hf::ObjectRef ExitButton;         ///< Shown on the main menu.
  hf::Ref<hf::ui::Text> Gold_text;  ///< The gold balance, plain decimal.
  hf::Ref<hf::ui::Text> Gems_Text;  ///< A gems counter the bar does not write.
  /// Every "More Games" button: hidden when the game has no promotion server set.
  std::vector<hf::ObjectRef> more_games_buttons;

  /// Writes the stored gold into the counter.
  void UpdateTopbar();
  /// "Back", "Store", "IAP", "Exit", "MoreApps"; ignored while the store's result dialogue is up.
  void ButtonClicked(std::string name);
  /// Swaps which of Exit and Back is shown.
  void ChangeButton();

  static void reflect(hf::Reflect<TopBarUI>& r);

 protected:
  void on_first_run() override;
  void on_enabled() override;
  void on_disabled() override;
  void on_frame() override;

 private:
  hf::Routine butttonClick(std::string name);
  void back_key();

  hf::SignalId subscription_ = 0;
  bool back_key_was_held_ = false;
};
