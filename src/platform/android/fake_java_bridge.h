#pragma once
// A scriptable stand-in for the Java side, for tests: records every call, answers int calls
// from a script, and lets a test play the SDK by calling a proxy from any thread.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/java_bridge.h"
#include "platform/android/proxy_table.h"
#include "platform/mainqueue/main_queue.h"

namespace hf {

struct JavaCall {
  std::string class_name;  ///< Dotted, as the caller gave it.
  std::string method;
  JavaArgs args;
  bool returns_int = false;  ///< Made through call_static_int.
};

class FakeJavaBridge final : public JavaBridge {
 public:
  /// Proxy calls are handed to `queue`, which must outlive this bridge.
  explicit FakeJavaBridge(MainQueue& queue = main_queue());

  /// Defaults to true: the fake plays an Android device unless told otherwise.
  void set_running_on_android(bool on_android);
  /// What call_static_int returns for this class and method from now on; unscripted
  /// methods return nullopt, like a method missing on the Java side.
  void script_int(std::string class_name, std::string method, std::optional<int> value);
  /// Static void calls of this method fail from now on, as when Java throws.
  void script_failure(std::string class_name, std::string method);

  /// Every static call so far, in order. Any thread.
  std::vector<JavaCall> calls() const;
  void clear_calls();
  /// The interface a live proxy was made for; nullopt when unknown or released.
  std::optional<std::string> proxy_interface(ProxyHandle proxy) const;

  /// Plays Java calling `method(argument)` on the proxy, from any thread. The handler runs on
  /// the next drain of the queue. False for an unknown or released proxy.
  bool fire_proxy(ProxyHandle proxy, std::string_view method, int argument);

  bool running_on_android() const override;
  /// Records the call; true unless script_failure named it.
  bool call_static_void(std::string_view class_name, std::string_view method,
                        const JavaArgs& args) override;
  std::optional<int> call_static_int(std::string_view class_name, std::string_view method,
                                     const JavaArgs& args) override;
  ProxyHandle create_proxy(std::string_view interface_name, ProxyHandler handler) override;
  void release_proxy(ProxyHandle proxy) override;

 private:
  struct ScriptedInt {
    std::string class_name;
    std::string method;
    std::optional<int> value;
  };

  mutable std::mutex mutex_;
  bool on_android_ = true;             ///< Guarded by mutex_.
  std::vector<JavaCall> calls_;        ///< Guarded by mutex_.
  std::vector<ScriptedInt> script_;    ///< Guarded by mutex_.
  std::vector<JavaCall> failing_;      ///< Class and method only. Guarded by mutex_.
  ProxyTable proxies_;
};

}  // namespace hf
