#pragma once
// The proxies a bridge has handed to Java, and the hand-over of Java's calls on them to the
// game loop. Shared by the JNI bridge and the fake so both deliver the same way.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/android/java_bridge.h"
#include "platform/mainqueue/main_queue.h"

namespace hf {

class ProxyTable {
 public:
  /// Handlers are run through `queue`, which must outlive this table.
  explicit ProxyTable(MainQueue& queue = main_queue());
  ~ProxyTable();
  ProxyTable(const ProxyTable&) = delete;
  ProxyTable& operator=(const ProxyTable&) = delete;

  /// Registers a handler; the handle is never 0 and never reused by this table.
  ProxyHandle add(std::string interface_name, ProxyHandler handler);
  void remove(ProxyHandle proxy);

  /// The dotted interface name the proxy was made for; nullopt for an unknown handle.
  std::optional<std::string> interface_of(ProxyHandle proxy) const;

  /// Java called `method` on the proxy. Any thread. Queues the handler for the next drain and
  /// returns true, or returns false for an unknown handle. A proxy removed (or a table
  /// destroyed) before the drain is skipped then.
  bool deliver(ProxyHandle proxy, std::string_view method, int argument);

 private:
  struct State;
  std::shared_ptr<State> state_;
  MainQueue& queue_;
};

}  // namespace hf
