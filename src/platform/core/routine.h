#pragma once
// Timed sequences as C++20 coroutines. A component starts one with start_routine(...) and the
// body runs at once up to its first wait; the engine resumes it in the routines step of the
// frame in which its wait is over. A routine belongs to the component that started it and ends
// with it, with its object's deactivation and with its scene.
//
//   hf::Routine Intro::run() {
//     co_await hf::wait_seconds(6.0f);   // scaled time: frozen while the time scale is 0
//     co_await hf::wait_realtime(0.1f);  // real time: runs during a pause
//     co_await hf::next_frame();
//   }

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace hf {

enum class WaitKind : uint8_t {
  None,       ///< Not waiting (finished, or about to run).
  Scaled,     ///< Until scaled time reaches `until`.
  Realtime,   ///< Until real time since start reaches `until`.
  NextFrame,  ///< Until a frame after `frame`.
};

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0.0;
  uint64_t frame = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  /// Hands the coroutine over (to the engine's routine pool).
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
double scaled_now();
double realtime_now();
uint64_t frame_now();

struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = state; }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of scaled game time.
inline detail::WaitAwaiter wait_seconds(float seconds) {
  return {WaitState{WaitKind::Scaled, detail::scaled_now() + seconds, 0}};
}
/// Waits `seconds` of real time, which runs while the time scale is 0.
inline detail::WaitAwaiter wait_realtime(float seconds) {
  return {WaitState{WaitKind::Realtime, detail::realtime_now() + seconds, 0}};
}
/// Resumes in the next frame.
inline detail::WaitAwaiter next_frame() { return {WaitState{WaitKind::NextFrame, 0.0, detail::frame_now()}}; }

}  // namespace hf
