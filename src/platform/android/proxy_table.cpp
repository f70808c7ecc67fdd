#include "platform/android/proxy_table.h"

#include <mutex>
#include <unordered_map>

#include <spdlog/spdlog.h>

namespace hf {

struct ProxyTable::State {
  struct Entry {
    std::string interface_name;
    // Shared so a drained call can run the handler outside the lock, and a handler may
    // release its own proxy while it runs.
    std::shared_ptr<const ProxyHandler> handler;
  };
  mutable std::mutex mutex;
  std::unordered_map<std::uint32_t, Entry> entries;  ///< Guarded by mutex.
  std::uint32_t next_id = 1;                         ///< Guarded by mutex.

  std::shared_ptr<const ProxyHandler> find(ProxyHandle proxy) const {
    std::lock_guard lock(mutex);
    auto it = entries.find(proxy.id);
    return it != entries.end() ? it->second.handler : nullptr;
  }
};

ProxyTable::ProxyTable(MainQueue& queue) : state_(std::make_shared<State>()), queue_(queue) {}

ProxyTable::~ProxyTable() = default;

ProxyHandle ProxyTable::add(std::string interface_name, ProxyHandler handler) {
  std::lock_guard lock(state_->mutex);
  const ProxyHandle proxy{state_->next_id++};
  state_->entries.emplace(
      proxy.id, State::Entry{std::move(interface_name),
                             std::make_shared<const ProxyHandler>(std::move(handler))});
  return proxy;
}

void ProxyTable::remove(ProxyHandle proxy) {
  std::lock_guard lock(state_->mutex);
  state_->entries.erase(proxy.id);
}

std::optional<std::string> ProxyTable::interface_of(ProxyHandle proxy) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->entries.find(proxy.id);
  if (it == state_->entries.end()) return std::nullopt;
  return it->second.interface_name;
}

bool ProxyTable::deliver(ProxyHandle proxy, std::string_view method, int argument) {
  if (!state_->find(proxy)) {
    spdlog::warn("java bridge: {}({}) on unknown proxy#{} ignored", method, argument, proxy.id);
    return false;
  }
  // Looked up again at drain time: the game may have released the proxy in between.
  std::weak_ptr<State> weak = state_;
  queue_.post([weak, proxy, name = std::string(method), argument] {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    const std::shared_ptr<const ProxyHandler> handler = state->find(proxy);
    if (handler && *handler) (*handler)(name, argument);
  });
  return true;
}

}  // namespace hf
