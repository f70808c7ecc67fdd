#pragma once
// Where a frame's time goes, pass by pass, for tuning on the machine at hand. With the
// environment variable HF_RENDER_PASS_TIMES set, every pass ends with a glFinish, so the wall
// time of each pass is the driver's real work for it (on a software renderer, the rasteriser
// threads'), and the summary is logged when the renderer closes. Unset, a mark is one branch.
// The finishes serialise CPU and GPU, so frames are slower while it is on: compare passes with
// each other, not with a run that has it off.

#include <array>
#include <chrono>
#include <cstdint>

namespace hf {

enum class RenderPass : uint8_t {
  kCpu,         ///< Between passes: the game's step, gathering the scene, uploads.
  kTargets,     ///< Texture cameras' views (the minimap).
  kShadow,      ///< The sun's shadow map.
  kOpaque,      ///< Opaque meshes of the screen's view.
  kSky,
  kSeeThrough,  ///< Blended meshes, far to near.
  kOverlay,     ///< Widgets and text.
  kResolve,     ///< Copies into the window (an MSAA resolve or an off-screen frame's copy).
  kSwap,        ///< Presenting the window.
  kCount
};

class PassTimer {
 public:
  bool enabled() const { return enabled_; }
  /// Ends the pass that ran since the last mark: finishes the GL work and books the time.
  void mark(RenderPass pass) {
    if (enabled_) book(pass);
  }
  /// Counts a presented frame.
  void frame_done() {
    if (enabled_) ++frames_;
  }
  /// Adds what a frame or view drew, for the summary's per-frame counts.
  void count(int draw_calls, int triangles) {
    draw_calls_ += static_cast<uint64_t>(draw_calls);
    triangles_ += static_cast<uint64_t>(triangles);
  }
  /// Counts a redraw of the kept shadows of still casters.
  void still_shadow_drawn() { ++still_redraws_; }
  /// Logs the mean milliseconds per frame of each pass and its share; nothing when off.
  void log_summary() const;

 private:
  friend PassTimer& pass_timer();
  PassTimer();
  void book(RenderPass pass);

  using Clock = std::chrono::steady_clock;
  bool enabled_ = false;
  bool started_ = false;
  Clock::time_point last_{};
  double thread_cpu_start_ms_ = 0.0;    // This (the GL) thread's CPU time at the first mark.
  double process_cpu_start_ms_ = 0.0;   // The whole process's, rasteriser threads included.
  std::array<double, static_cast<size_t>(RenderPass::kCount)> total_ms_{};
  uint64_t frames_ = 0;
  uint64_t draw_calls_ = 0;
  uint64_t triangles_ = 0;
  uint64_t still_redraws_ = 0;
};

/// The process's one timer: there is one window and one GL context.
PassTimer& pass_timer();

}  // namespace hf
