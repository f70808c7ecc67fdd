/*
 * Holds the two signals behind the joystick events and forwards subscribe, unsubscribe, count and
 * raise calls to them. Each signal is a function-local static built on first use, so a
 * subscription made during static initialisation finds it ready.
 */
#include "platform/kits/joystick/joystick_events.h"

#include "platform/core/signal.h"

namespace hf::joystick {

namespace {

// Ids are unique across signals, so one unsubscribe serves both.
Signal<const JoystickMove&>& moved() {
  static Signal<const JoystickMove&> s;
  return s;
}

Signal<const JoystickMove&>& move_ended() {
  static Signal<const JoystickMove&> s;
  return s;
}

}  // namespace

SubscriptionId subscribe_move(JoystickHandler handler) { return moved().connect(std::move(handler)); }
SubscriptionId subscribe_move_end(JoystickHandler handler) { return move_ended().connect(std::move(handler)); }

void unsubscribe(SubscriptionId id) {
  moved().disconnect(id);
  move_ended().disconnect(id);
}

// A handler subscribed to both events counts as two.
int subscription_count() { return static_cast<int>(moved().size() + move_ended().size()); }

void raise_move(const JoystickMove& move) { moved().emit(move); }
void raise_move_end(const JoystickMove& move) { move_ended().emit(move); }

}  // namespace hf::joystick
