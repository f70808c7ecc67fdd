#include "platform/kits/joystick/joystick_events.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace hf::joystick {

namespace {

enum class Kind { kMove, kMoveEnd };

struct Subscription {
  SubscriptionId id;
  Kind kind;
  JoystickHandler handler;
  bool active;
};

struct Hub {
  // Owned one by one so a handler running while another subscribes keeps its address.
  std::vector<std::unique_ptr<Subscription>> subs;
  SubscriptionId next_id = 1;
  int delivering = 0;  ///< Nesting depth of raise_*; removal waits until it is back to 0.

  void compact() {
    if (delivering == 0) std::erase_if(subs, [](const auto& s) { return !s->active; });
  }
};

Hub& hub() {
  static Hub h;
  return h;
}

SubscriptionId add(Kind kind, JoystickHandler handler) {
  Hub& h = hub();
  if (!handler) return 0;
  h.subs.push_back(std::make_unique<Subscription>(Subscription{h.next_id, kind, std::move(handler), true}));
  return h.next_id++;
}

void raise(Kind kind, const JoystickMove& move) {
  Hub& h = hub();
  ++h.delivering;
  const size_t n = h.subs.size();  // later subscribers hear the next event
  for (size_t i = 0; i < n; ++i) {
    Subscription* s = h.subs[i].get();
    if (s->active && s->kind == kind) s->handler(move);
  }
  --h.delivering;
  h.compact();
}

}  // namespace

SubscriptionId subscribe_move(JoystickHandler handler) { return add(Kind::kMove, std::move(handler)); }
SubscriptionId subscribe_move_end(JoystickHandler handler) { return add(Kind::kMoveEnd, std::move(handler)); }

void unsubscribe(SubscriptionId id) {
  if (id == 0) return;
  Hub& h = hub();
  for (auto& s : h.subs)
    if (s->id == id) s->active = false;
  h.compact();
}

int subscription_count() {
  const Hub& h = hub();
  return static_cast<int>(std::count_if(h.subs.begin(), h.subs.end(), [](const auto& s) { return s->active; }));
}

void raise_move(const JoystickMove& move) { raise(Kind::kMove, move); }
void raise_move_end(const JoystickMove& move) { raise(Kind::kMoveEnd, move); }

}  // namespace hf::joystick
