#pragma once
// The one listener list of the engine and the game (the observer pattern): handlers connect,
// emit() calls every connected one at once, in the order they connected, on the caller's
// thread. Nothing is queued: a handler runs inside the emit that raised it, so what it writes is
// read by the code after the emit in the same frame. The one event queue that defers to a later
// point of the frame is the main queue (platform/mainqueue).
//
// Emitting is safe against the handlers themselves: a handler may connect or disconnect any
// handler, itself included. One disconnected during an emit is not called from then on; one
// connected during an emit first hears the next one. An exception out of a handler ends that
// emit and leaves the signal usable.
//
// Connection ids are unique across every signal of the process, so an owner of connections to
// several signals may hand any of its ids to any of them (an unknown id does nothing).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace hf {

/// Names one connection; 0 is never handed out, so a zero id means "not connected".
using SignalId = uint32_t;

namespace detail {
inline SignalId next_signal_id() {
  static std::atomic<SignalId> last{0};
  return ++last;
}
}  // namespace detail

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  /// Adds `handler` after every connected one; an empty handler is refused with 0.
  SignalId connect(Handler handler) {
    if (!handler) return 0;
    const SignalId id = detail::next_signal_id();
    slots_.push_back(std::make_unique<Slot>(Slot{id, std::move(handler)}));
    return id;
  }

  /// Ends a connection. Zero, unknown and already ended ids do nothing, so an owner may
  /// disconnect both when it is disabled and when it is destroyed.
  void disconnect(SignalId id) {
    if (id == 0) return;
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i]->id != id) continue;
      forget(i);
      return;
    }
  }

  /// Ends every connection (an owner going away while one of its handlers runs).
  void disconnect_all() {
    for (size_t i = slots_.size(); i-- > 0;) forget(i);
  }

  /// Calls every handler connected when the emit began and still connected when its turn comes.
  void emit(Args... args) {
    if (slots_.empty()) return;
    const Emitting guard(*this);
    const size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
      // The slot itself stays put while handlers connect (the list holds pointers), and a slot
      // disconnected now keeps its handler until the emit is over, so a handler that ends its
      // own connection is not destroyed while it runs.
      Slot& slot = *slots_[i];
      if (slot.id != 0) slot.handler(args...);
    }
  }

  /// Live connections.
  size_t size() const {
    size_t n = 0;
    for (const auto& slot : slots_) n += slot->id != 0 ? 1 : 0;
    return n;
  }
  bool empty() const { return size() == 0; }

 private:
  struct Slot {
    SignalId id;  ///< 0 once disconnected during an emit; removed when the emit is over.
    Handler handler;
  };

  struct Emitting {
    explicit Emitting(Signal& s) : signal(s) { ++signal.emitting_; }
    ~Emitting() {
      if (--signal.emitting_ == 0 && signal.holes_) signal.compact();
    }
    Signal& signal;
  };

  void forget(size_t i) {
    if (emitting_ > 0) {
      slots_[i]->id = 0;
      holes_ = true;
    } else {
      slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  void compact() {
    std::erase_if(slots_, [](const auto& slot) { return slot->id == 0; });
    holes_ = false;
  }

  std::vector<std::unique_ptr<Slot>> slots_;
  int emitting_ = 0;  ///< Nesting depth of emit(); removal waits until it is back to 0.
  bool holes_ = false;
};

}  // namespace hf
