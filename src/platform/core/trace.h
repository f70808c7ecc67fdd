#pragma once
// The trace: one JSON object per line (frame, scaled time, event, fields) of what happened in
// a run, for tests and for reading a headless game after the fact.
//
// The file is a journal: each line goes to the file straight away in one write(2), so a game
// killed or crashed at any instant leaves every line it traced, and no half line at the end. The
// kernel copies a write page by page and gives up between two pages when the process is being
// killed, so no write is let cross a page of the file: a line that would is put at the start of
// the next page, and the rest of the current one is filled by a line "{}" and spaces (an object
// with no "event", which readers skip). Only a line longer than a page (none is near that) could
// still be cut.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace hf {

class Tracer {
 public:
  Tracer() = default;
  ~Tracer();
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  /// Starts writing to `path` (replacing it); false (and a logged reason) if it cannot be opened.
  bool open(const std::string& path);
  /// Keeps the lines in memory instead (tests).
  void capture(bool on) { capturing_ = on; }
  bool enabled() const { return fd_ >= 0 || capturing_; }
  void write(uint64_t frame, double time, std::string_view event, const nlohmann::json& fields);
  const std::vector<nlohmann::json>& captured() const { return lines_; }
  void clear_captured() { lines_.clear(); }
  void close();
  /// A line could not be written (disk full, /dev/full, an I/O error): it was reported once,
  /// and the trace stopped there, so the file is incomplete.
  bool failed() const { return failed_; }

 private:
  bool write_whole(const std::string& bytes, uint64_t frame);

  int fd_ = -1;
  size_t written_ = 0;  ///< Bytes in the file, so where the next line starts within its page.
  size_t page_ = 4096;
  std::string path_;
  bool capturing_ = false;
  bool failed_ = false;
  std::vector<nlohmann::json> lines_;
};

/// Writes an event to the running engine's trace (nothing when tracing is off). Call it
/// through HF_TRACE, which builds the fields only when they will be written.
void trace(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());
bool tracing();

}  // namespace hf

/// Traces an event: `HF_TRACE("shot", {{"weapon", name}, {"bullets_left", n}})`. The fields are
/// built only while tracing is on: most runs trace nothing, and a call site's JSON (object
/// paths, names, arrays) is made on the heap, many times a frame in a level. A macro, because a
/// function's arguments are built before it can look.
#define HF_TRACE(event, ...)                                               \
  do {                                                                     \
    if (::hf::tracing()) ::hf::trace(event __VA_OPT__(, ) __VA_ARGS__);   \
  } while (false)
