/*
 * Holds one process-wide pointer to the installed bridge and turns argument lists into log text.
 * While the pointer is null a do-nothing bridge answers instead, so users of java_bridge() need no
 * null check.
 */
#include "platform/android/java_bridge.h"

#include <atomic>

#include <fmt/format.h>

namespace hf {

namespace {

std::atomic<JavaBridge*> g_installed{nullptr};

}  // namespace

std::string to_string(const JavaArgs& args) {
  std::string out = "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ", ";
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) {
            out += v ? "true" : "false";
          } else if constexpr (std::is_same_v<T, int>) {
            out += std::to_string(v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            out += fmt::format("\"{}\"", v);
          } else {
            out += fmt::format("proxy#{}", v.id);
          }
        },
        args[i]);
  }
  return out + ")";
}

JavaBridge& java_bridge() {
  static NullJavaBridge null_bridge;
  // Acquire pairs with the exchange in set_java_bridge, so a thread that sees a new bridge also
  // sees it fully built.
  JavaBridge* installed = g_installed.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : null_bridge;
}

JavaBridge* set_java_bridge(JavaBridge* bridge) {
  return g_installed.exchange(bridge, std::memory_order_acq_rel);
}

}  // namespace hf
