#pragma once
// The trace: one JSON object per line (frame, scaled time, event, fields) of what happened in
// a run, for tests and for reading a headless game after the fact.
//
// The file is a journal: each line goes to the file in one write(2) of the whole line, straight
// away, so a game killed or crashed at any instant leaves every line it traced, and no half
// line at the end. (Only a kill landing inside the copy of a line that straddles a 4 KiB page
// of the file could still split it; the kernel checks for a fatal signal between pages.)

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
  int fd_ = -1;
  std::string path_;
  bool capturing_ = false;
  bool failed_ = false;
  std::vector<nlohmann::json> lines_;
};

/// Writes an event to the running engine's trace (nothing when tracing is off).
void trace(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());
bool tracing();

}  // namespace hf
