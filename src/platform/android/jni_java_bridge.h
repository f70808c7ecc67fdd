#pragma once
// The Android implementation of JavaBridge, over JNI. Compiled only for Android.
//
// What the Java side must provide, in the APK:
//
//   package org.huntfall.bridge;
//
//   public final class NativeProxy implements java.lang.reflect.InvocationHandler {
//     private final long id;
//     private NativeProxy(long id) { this.id = id; }
//
//     // Called from native code: an object implementing `iface` whose calls come back to it.
//     public static Object create(Class<?> iface, long id) {
//       return java.lang.reflect.Proxy.newProxyInstance(
//           iface.getClassLoader(), new Class<?>[] {iface}, new NativeProxy(id));
//     }
//
//     @Override public Object invoke(Object proxy, java.lang.reflect.Method m, Object[] args) {
//       switch (m.getName()) {   // Object's own methods never reach native code
//         case "equals": return proxy == args[0];
//         case "hashCode": return System.identityHashCode(proxy);
//         case "toString": return "NativeProxy#" + id;
//       }
//       int argument = (args != null && args.length > 0 && args[0] instanceof Integer)
//           ? (Integer) args[0] : 0;
//       nativeInvoke(id, m.getName(), argument);
//       return null;   // so proxied interface methods must return void
//     }
//
//     private static native void nativeInvoke(long id, String method, int argument);
//   }
//
// The bridge registers nativeInvoke itself (RegisterNatives), so no exported symbol naming is
// needed, and the class must survive shrinking (keep it in the ProGuard/R8 rules). Classes
// named in calls are looked up through the class loader of the `context` object given at
// construction, since FindClass on a native thread only sees system classes.
//
// Strings cross as real UTF-8 (decoded by java.lang.String), not JNI's modified UTF-8.

#if defined(__ANDROID__)

#include <jni.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/android/java_bridge.h"
#include "platform/android/proxy_table.h"
#include "platform/mainqueue/main_queue.h"

namespace hf {

/// The Java helper class described above, in dotted form.
inline constexpr const char* kNativeProxyClass = "org.huntfall.bridge.NativeProxy";

class JniJavaBridge final : public JavaBridge {
 public:
  /// `vm` is the process's JavaVM; `context` is any object of the app (the activity) whose
  /// class loader sees the game's and the SDK's classes. Make one at start-up, on a thread
  /// attached to the VM, install it with set_java_bridge and keep it until the process ends.
  /// When the helper class is missing, static calls still work and create_proxy fails.
  JniJavaBridge(JavaVM* vm, jobject context, MainQueue& queue = main_queue());
  ~JniJavaBridge() override;
  JniJavaBridge(const JniJavaBridge&) = delete;
  JniJavaBridge& operator=(const JniJavaBridge&) = delete;

  bool running_on_android() const override { return true; }
  void call_static_void(std::string_view class_name, std::string_view method,
                        const JavaArgs& args) override;
  std::optional<int> call_static_int(std::string_view class_name, std::string_view method,
                                     const JavaArgs& args) override;
  ProxyHandle create_proxy(std::string_view interface_name, ProxyHandler handler) override;
  void release_proxy(ProxyHandle proxy) override;

 private:
  std::optional<int> call_static(std::string_view class_name, std::string_view method,
                                 const JavaArgs& args, bool want_int);
  jclass find_class(JNIEnv* env, std::string_view dotted_name);
  bool convert_args(JNIEnv* env, const JavaArgs& args, std::string& signature,
                    std::vector<jvalue>& values);

  JavaVM* vm_ = nullptr;
  jobject class_loader_ = nullptr;   ///< Global ref.
  jmethodID load_class_ = nullptr;   ///< ClassLoader.loadClass(String).
  jclass string_class_ = nullptr;    ///< Global ref, java.lang.String.
  jmethodID string_from_bytes_ = nullptr;  ///< String(byte[], String charset).
  jstring utf8_name_ = nullptr;      ///< Global ref, "UTF-8".
  jclass proxy_helper_ = nullptr;    ///< Global ref; null when the helper class is missing.
  jmethodID proxy_create_ = nullptr;

  std::mutex mutex_;
  std::unordered_map<std::string, jclass> classes_;       ///< Global refs. Guarded by mutex_.
  std::unordered_map<std::uint32_t, jobject> proxy_objects_;  ///< Global refs. Guarded by mutex_.
  std::shared_ptr<ProxyTable> proxies_;
};

}  // namespace hf

#endif  // defined(__ANDROID__)
