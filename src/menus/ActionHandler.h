#pragma once
// The menus' static event hub (the event-queue pattern, raised synchronously in the caller's
// frame). Two events exist once per process: a request to show screen n, which the screen
// navigator follows while it is enabled, and a refresh notice after every currency or
// inventory change, which the top bar's gold counter follows. Raising an event nobody listens
// to does nothing, so a level scene may raise them freely. Subscribers unsubscribe themselves.
//
// The component only decides which copy survives scene loads: the first one; a later copy
// destroys its own object.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/engine.h"

/// One static event: handlers are called in subscription order. A handler removed while the
/// event runs is not called any more; one added while it runs waits for the next raise.
template <class... Args>
class Static_Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = uint32_t;  ///< 0 is never handed out.

  Id subscribe(Handler handler) {
    handlers_.push_back({++last_id_, std::move(handler)});
    return last_id_;
  }
  /// Removes one registration; unknown ids are ignored.
  void unsubscribe(Id id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->first == id) {
        handlers_.erase(it);
        return;
      }
  }
  size_t size() const { return handlers_.size(); }
  void raise(Args... args) {
    if (handlers_.empty()) return;
    // Handlers may subscribe or unsubscribe (a screen switch disables and enables panels), so
    // walk the ids as they were and look each one up again before calling it.
    std::vector<Id> ids;
    ids.reserve(handlers_.size());
    for (const auto& h : handlers_) ids.push_back(h.first);
    for (Id id : ids)
      for (const auto& h : handlers_)
        if (h.first == id) {
          Handler call = h.second;
          call(args...);
          break;
        }
  }

 private:
  std::vector<std::pair<Id, Handler>> handlers_;
  Id last_id_ = 0;
};

class ActionHandler : public hf::Component {
 public:
  static inline hf::Ref<ActionHandler> instance;
  /// Request to show screen n; UIScreens follows it with setScreen while enabled.
  static inline Static_Event<int32_t> ref_UIScreens;
  /// Currency or inventory changed; TopBarUI follows it with UpdateTopbar while enabled.
  static inline Static_Event<> ref_UpdateUI;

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
