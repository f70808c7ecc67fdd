#pragma once
// The trace: one JSON object per line (frame, scaled time, event, fields) of what happened in
// a run, for tests and for reading a headless game after the fact.

#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hf {

class Tracer {
 public:
  Tracer() = default;
  ~Tracer();
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  /// Starts writing to `path`; false (and a logged reason) if it cannot be opened.
  bool open(const std::string& path);
  /// Keeps the lines in memory instead (tests).
  void capture(bool on) { capturing_ = on; }
  bool enabled() const { return file_ != nullptr || capturing_; }
  void write(uint64_t frame, double time, std::string_view event, const nlohmann::json& fields);
  const std::vector<nlohmann::json>& captured() const { return lines_; }
  void clear_captured() { lines_.clear(); }
  void close();

 private:
  FILE* file_ = nullptr;
  bool capturing_ = false;
  std::vector<nlohmann::json> lines_;
};

/// Writes an event to the running engine's trace (nothing when tracing is off).
void trace(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());
bool tracing();

}  // namespace hf
