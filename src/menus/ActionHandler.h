#pragma once
// The menus' static event hub, an observer (not an event queue): raising an event calls every
// listener at once, inside the raise, in the order they connected, so what they change is
// there for the next line of the caller. Two events exist once per process: a request to show
// screen n, which the screen navigator follows while it is enabled, and a refresh notice after
// every currency or inventory change, which the top bar's gold counter follows. Raising an
// event nobody listens to does nothing, so a level scene may raise them freely. Listeners
// disconnect themselves (on being disabled), and may do so while the event runs.
//
// The component only decides which copy survives scene loads: the first one; a later copy
// destroys its own object.

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/core/signal.h"

class ActionHandler : public hf::Component {
 public:
  static inline hf::Ref<ActionHandler> instance;
  /// Request to show screen n; UIScreens follows it with setScreen while enabled.
  static inline hf::Signal<int32_t> ref_UIScreens;
  /// Currency or inventory changed; TopBarUI follows it with UpdateTopbar while enabled.
  static inline hf::Signal<> ref_UpdateUI;

  /// Asks the enabled screen navigator, if any, to show screen `screenIndex`.
  static void setUIScreen(int32_t screenIndex);
  /// Tells the enabled currency displays, if any, to refresh.
  static void Update_UI();

  static void reflect(hf::Reflect<ActionHandler>& r);

 protected:
  void on_created() override;

 private:
  // Scene buttons reach the static events through these.
  void set_ui_screen_method(int32_t screenIndex) { setUIScreen(screenIndex); }
  void update_ui_method() { Update_UI(); }
};
