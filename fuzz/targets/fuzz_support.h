#pragma once
// What every fuzz target shares: the game's log goes nowhere (but is still formatted, since
// messages about hostile bytes are part of what is under test).

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace hf::fuzz {

inline void quiet_logging() {
  auto logger = std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_st>());
  logger->set_level(spdlog::level::debug);
  spdlog::set_default_logger(logger);
}

inline std::string_view text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace hf::fuzz

#define HF_FUZZ_QUIET_LOGGING                              \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {    \
    hf::fuzz::quiet_logging();                             \
    return 0;                                              \
  }
