/*
 * Charges the time between two marks to the pass named by the second, then reports the totals as
 * means per frame. The environment is read once, when pass_timer() first builds the timer. The
 * first mark starts the clocks and books nothing; log_summary measures CPU time from that same
 * point, so it must run on the thread that made the marks.
 */
#include "platform/render/pass_timer.h"

#include <sys/resource.h>

#include <cstdlib>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/render/gl_api.h"

namespace hf {

namespace {
double cpu_ms(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}
constexpr const char* kPassNames[] = {"cpu", "targets", "shadow", "opaque", "sky", "see-through", "overlay", "resolve", "swap"};
// Names are looked up by enum value, so both lists must keep one order; the assert catches a
// differing count, not a swap.
static_assert(std::size(kPassNames) == static_cast<size_t>(RenderPass::kCount));
}  // namespace

PassTimer::PassTimer() {
  const char* on = std::getenv("HF_RENDER_PASS_TIMES");
  enabled_ = on != nullptr && *on != '\0' && *on != '0';
}

PassTimer& pass_timer() {
  static PassTimer timer;
  return timer;
}

void PassTimer::book(RenderPass pass) {
  // Without this wait, GL work still queued would be charged to a later pass.
  if (gl::functions_loaded()) gl::glFinish();
  const Clock::time_point now = Clock::now();
  if (started_) {
    total_ms_[static_cast<size_t>(pass)] += std::chrono::duration<double, std::milli>(now - last_).count();
  } else {
    thread_cpu_start_ms_ = cpu_ms(RUSAGE_THREAD);
    process_cpu_start_ms_ = cpu_ms(RUSAGE_SELF);
  }
  started_ = true;
  last_ = now;
}

void PassTimer::log_summary() const {
  if (!enabled_ || frames_ == 0) return;
  double sum = 0.0;
  for (double t : total_ms_) sum += t;
  std::string line = fmt::format("pass times over {} frames, ms per frame:", frames_);
  for (size_t i = 0; i < total_ms_.size(); ++i) {
    const double per_frame = total_ms_[i] / static_cast<double>(frames_);
    // Over 100 frames, a pass with 400 ms out of 1600 in all prints as 4.000 (25 %).
    line += fmt::format(" {} {:.3f} ({:.0f} %)", kPassNames[i], per_frame, sum > 0.0 ? 100.0 * total_ms_[i] / sum : 0.0);
  }
  // CPU time hardly depends on what else the machine runs: the GL thread's bounds the frame
  // from below, and so does the whole process's spread over the rasteriser threads.
  const double n = static_cast<double>(frames_);
  line += fmt::format("; CPU per frame: GL thread {:.3f}, process {:.3f}", (cpu_ms(RUSAGE_THREAD) - thread_cpu_start_ms_) / n,
                      (cpu_ms(RUSAGE_SELF) - process_cpu_start_ms_) / n);
  line += fmt::format("; total {:.3f}; {:.0f} draw calls and {:.0f} triangles per frame; still shadows drawn {} times",
                      sum / static_cast<double>(frames_), static_cast<double>(draw_calls_) / static_cast<double>(frames_),
                      static_cast<double>(triangles_) / static_cast<double>(frames_), still_redraws_);
  spdlog::info("{}", line);
}

}  // namespace hf
