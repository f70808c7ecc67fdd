#pragma once
// The game's only way into Java: static calls on named classes and proxy objects that let
// Java call back. Three implementations: JniJavaBridge on Android (jni_java_bridge.h),
// NullJavaBridge everywhere else (every call does nothing), FakeJavaBridge in tests. Java may
// call a proxy on any thread; the bridge always hands that call to the main queue, so a
// ProxyHandler runs on the game loop and may touch game state.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hf {

/// Names a proxy made by create_proxy. Passed to Java as the proxy object itself.
struct ProxyHandle {
  std::uint32_t id = 0;  ///< 0 means no proxy. [Limit: unique among live proxies of a bridge]
  bool valid() const { return id != 0; }
  friend bool operator==(ProxyHandle, ProxyHandle) = default;
};

/// One argument of a static call: Java int, boolean, String or a proxy object.
using JavaArg = std::variant<int, bool, std::string, ProxyHandle>;
using JavaArgs = std::vector<JavaArg>;

/// Receives each Java call on a proxy: the Java method's name and its int argument (0 when
/// the method takes none). Always runs on the game loop.
using ProxyHandler = std::function<void(std::string_view method, int argument)>;

/// For logs and test messages: `(3, true, "text", proxy#2)`.
std::string to_string(const JavaArgs& args);

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;

  /// True when calls reach a Java side (Android, or a fake standing in for it).
  virtual bool running_on_android() const = 0;

  /// Calls `static void method(args...)` on the class named in Java's dotted form
  /// ("com.kivo.mini_game.JSBridge"). False when the call did not complete: no Java side, a
  /// missing class or method, or a Java exception (logged; the exception goes no further).
  virtual bool call_static_void(std::string_view class_name, std::string_view method,
                                const JavaArgs& args) = 0;

  /// Calls `static int method(args...)`; nullopt when there is no Java side or the call failed.
  virtual std::optional<int> call_static_int(std::string_view class_name, std::string_view method,
                                             const JavaArgs& args) = 0;

  /// Makes a Java object implementing the interface named in dotted form; every method Java
  /// calls on it reaches `handler` through the main queue. It stays alive until
  /// release_proxy, since Java may report to it any number of times. Invalid handle on failure.
  virtual ProxyHandle create_proxy(std::string_view interface_name, ProxyHandler handler) = 0;

  /// Drops the proxy; calls Java makes on it later, and those still queued, are ignored.
  virtual void release_proxy(ProxyHandle proxy) = 0;
};

/// Off Android: every call does nothing, int calls return nullopt, proxies are never made.
class NullJavaBridge final : public JavaBridge {
 public:
  bool running_on_android() const override { return false; }
  bool call_static_void(std::string_view, std::string_view, const JavaArgs&) override { return false; }
  std::optional<int> call_static_int(std::string_view, std::string_view, const JavaArgs&) override {
    return std::nullopt;
  }
  ProxyHandle create_proxy(std::string_view, ProxyHandler) override { return {}; }
  void release_proxy(ProxyHandle) override {}
};

/// The process's bridge: the installed one, else a NullJavaBridge.
JavaBridge& java_bridge();

/// Installs `bridge` (not owned; it must outlive its use) and returns the one installed
/// before, nullptr meaning the default. nullptr restores the default. The Android start-up
/// installs a JniJavaBridge; tests install a FakeJavaBridge and restore afterwards.
JavaBridge* set_java_bridge(JavaBridge* bridge);

}  // namespace hf
