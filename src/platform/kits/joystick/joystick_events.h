#pragma once
// The joystick kit's global events (two hf::Signals shared by every stick): each enabled
// stick raises "moved" every frame its axis pair is off centre, and "move ended" once when it
// comes back to centre, is let go or is switched off. Handlers say which stick by its name.
//
// Handlers run in the Input phase of the frame (see virtual_joystick.h), before any component's
// frame step, so what a handler writes is read in the same frame. A handler may subscribe or
// unsubscribe anything, itself included, while an event is being delivered: a handler removed
// during delivery is not called again, one added during delivery first hears the next event.

#include <functional>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/signal.h"

namespace hf::joystick {

/// What a stick reports.
struct JoystickMove {
  std::string_view joystick_name;  ///< The stick's name; valid during the call only.
  glm::vec2 axis{0.0f};            ///< x right, y up, each -1..1, length <= 1; (0, 0) when a move ends.
};

using JoystickHandler = std::function<void(const JoystickMove&)>;
/// Names one subscription; 0 is never handed out, so a zero id is "not subscribed".
using SubscriptionId = SignalId;

SubscriptionId subscribe_move(JoystickHandler handler);
SubscriptionId subscribe_move_end(JoystickHandler handler);
/// Ends a subscription. Unknown, zero or already-ended ids do nothing, so a component may
/// unsubscribe both when disabled and when destroyed.
void unsubscribe(SubscriptionId id);
/// Live subscriptions (tests, leak checks).
int subscription_count();

/// Deliver an event to every subscriber of its kind (the sticks call these).
void raise_move(const JoystickMove& move);
void raise_move_end(const JoystickMove& move);

}  // namespace hf::joystick
