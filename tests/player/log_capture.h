#pragma once
// Routes spdlog's default logger into memory while a test looks at what was logged.

#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

namespace hf::test {

class PlayerLog {
 public:
  PlayerLog() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(128)), previous_(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("player-test", sink_);
    logger->set_pattern("%l %v");
    spdlog::set_default_logger(logger);
  }
  ~PlayerLog() { spdlog::set_default_logger(previous_); }
  PlayerLog(const PlayerLog&) = delete;
  PlayerLog& operator=(const PlayerLog&) = delete;

  /// Warnings (or worse) that mention `needle`.
  std::vector<std::string> warnings(const std::string& needle = "") const {
    std::vector<std::string> out;
    for (const std::string& line : sink_->last_formatted())
      if ((line.rfind("warning", 0) == 0 || line.rfind("error", 0) == 0) && line.find(needle) != std::string::npos)
        out.push_back(line);
    return out;
  }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace hf::test
