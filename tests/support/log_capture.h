#pragma once
// Routes spdlog's default logger into memory, at debug level, while a test looks at what was
// logged. The previous logger is back when the capture ends.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

namespace hf::test {

class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kLines)), previous_(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("capture", sink_);
    logger->set_level(spdlog::level::debug);
    logger->set_pattern("%l %v");
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Every captured line, "level message", oldest first.
  std::vector<std::string> lines() const { return sink_->last_formatted(); }
  /// Lines that contain `needle`.
  int count(const std::string& needle) const { return count({needle}); }
  /// Lines that contain every one of `parts`.
  int count(std::initializer_list<std::string> parts) const {
    int n = 0;
    for (const std::string& line : lines()) {
      bool all = true;
      for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
      n += all ? 1 : 0;
    }
    return n;
  }
  /// Warning and error lines that contain `needle`.
  std::vector<std::string> warning_lines(const std::string& needle = "") const {
    std::vector<std::string> out;
    for (const std::string& line : lines())
      if ((line.rfind("warning", 0) == 0 || line.rfind("error", 0) == 0) && line.find(needle) != std::string::npos)
        out.push_back(line);
    return out;
  }
  int warnings_containing(const std::string& needle) const { return static_cast<int>(warning_lines(needle).size()); }
  int warnings() const { return warnings_containing(""); }

 private:
  /// Enough for the chattiest test; older lines fall out of the ring.
  static constexpr size_t kLines = 512;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace hf::test
