#pragma once
// The Android implementation of JavaBridge, over JNI. Compiled wherever a jni.h is found (HF_JNI):
// the NDK's on Android, the JDK's on Linux, where tests run it inside a real JVM.
//
// The Java side it needs is the game's own org.huntfall.bridge.NativeProxy
// (android/app/src/main/java/org/huntfall/bridge/NativeProxy.java): an InvocationHandler whose
// static create(Class<?> iface, long id) makes an object implementing `iface`, and whose every
// call on that object comes back to native code as nativeInvoke(id, method name, int argument).
// Proxied interface methods must return void and take no argument or one int.
//
// The bridge registers nativeInvoke itself (RegisterNatives), so no exported symbol naming is
// needed, and the class must survive shrinking (keep it in the ProGuard/R8 rules). Classes
// named in calls are looked up through the class loader of the `context` object given at
// construction, since FindClass on a native thread only sees system classes.
//
// Strings cross as real UTF-8 (decoded by java.lang.String), not JNI's modified UTF-8.

#if defined(HF_JNI)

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
  bool call_static_void(std::string_view class_name, std::string_view method,
                        const JavaArgs& args) override;
  std::optional<int> call_static_int(std::string_view class_name, std::string_view method,
                                     const JavaArgs& args) override;
  ProxyHandle create_proxy(std::string_view interface_name, ProxyHandler handler) override;
  void release_proxy(ProxyHandle proxy) override;

 private:
  /// Whether the call completed, and the int it returned when `want_int`.
  struct CallResult {
    bool ok = false;
    int value = 0;
  };
  CallResult call_static(std::string_view class_name, std::string_view method, const JavaArgs& args,
                         bool want_int);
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

#endif  // defined(HF_JNI)
