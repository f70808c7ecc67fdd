/*
 * Carries static calls into Java over JNI and brings Java's calls on proxies back. An outgoing
 * call gets this thread's JNIEnv, opens a local frame, finds the class through the app's class
 * loader, builds a signature from the argument types and invokes the method. On the way back,
 * native_invoke takes the proxy table that the constructor published in a global and has it queue
 * the handler. A Java exception from a call is logged and cleared, and becomes a failed result.
 * mutex_ guards the class cache and the proxy objects, g_live_mutex the published table.
 */
#if defined(HF_JNI)

#include "platform/android/jni_java_bridge.h"

#include <atomic>
#include <type_traits>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace hf {

namespace {

// JNI_VERSION_1_6 is the newest version every Android release reports.
constexpr jint kJniVersion = JNI_VERSION_1_6;
// Local references one call may hold at once besides its arguments: the class name, the
// exception and its text, the string charset.
constexpr jint kLocalRefsPerCall = 8;

// Java's calls on proxies land in a static native method, which finds the live bridge's
// table here. A shared_ptr so a call racing with shutdown never touches a freed table.
std::mutex g_live_mutex;
// Set at the end of a successful constructor and reset by the destructor. While it is null,
// native_invoke drops the call.
std::shared_ptr<ProxyTable> g_live_proxies;

// Signatures spell class names with slashes while loadClass takes dots, so a.b.C becomes a/b/C for
// signatures only.
std::string slashed(std::string_view dotted) {
  std::string out(dotted);
  for (char& c : out) {
    if (c == '.') c = '/';
  }
  return out;
}

// The NDK's jni.h takes JNIEnv** here and the JDK's takes void**; accept either.
template <typename Vm>
jint attach_current_thread(Vm* vm, JNIEnv** env) {
  // The condition depends on Vm, so the branch that does not fit this jni.h is discarded; outside
  // a template both would have to compile.
  if constexpr (std::is_invocable_v<decltype(&Vm::AttachCurrentThread), Vm*, JNIEnv**, void*>) {
    return vm->AttachCurrentThread(env, nullptr);
  } else {
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
  }
}

// A thread JNI did not start must detach before it ends, or the VM aborts on exit.
struct ThreadDetacher {
  JavaVM* vm = nullptr;
  ~ThreadDetacher() {
    if (vm != nullptr) vm->DetachCurrentThread();
  }
};

// Returns the calling thread's JNIEnv, attaching the thread if needed, or null when that fails. A
// JNIEnv is valid on one thread only, so it is fetched for each call and not kept in the bridge.
JNIEnv* env_for_this_thread(JavaVM* vm) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) == JNI_OK) return env;
  thread_local ThreadDetacher detacher;
  if (attach_current_thread(vm, &env) != JNI_OK) {
    spdlog::error("java bridge: could not attach this thread to the Java VM");
    return nullptr;
  }
  // Set only after our own attach succeeded. A thread that GetEnv found already attached has
  // returned above, and must not be detached by us.
  detacher.vm = vm;
  return env;
}

// Pops every local reference a call made, which matters on the game thread: it never returns
// to Java, so nothing else would ever free them.
class LocalFrame {
 public:
  LocalFrame(JNIEnv* env, jint capacity) : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {}
  ~LocalFrame() {
    // Popping without a successful push would free the references of whatever frame lies below.
    if (pushed_) env_->PopLocalFrame(nullptr);
  }
  bool ok() const { return pushed_; }

 private:
  JNIEnv* env_;
  bool pushed_;
};

// The caller must have cleared the exception already, because these JNI calls are not allowed
// while one is pending. If toString() itself throws, that exception is cleared too and a fixed
// text is used.
std::string throwable_text(JNIEnv* env, jthrowable error) {
  jclass cls = env->GetObjectClass(error);
  jmethodID to_string = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
  if (to_string == nullptr) {
    env->ExceptionClear();
    return "an exception";
  }
  auto text = static_cast<jstring>(env->CallObjectMethod(error, to_string));
  if (env->ExceptionCheck() || text == nullptr) {
    env->ExceptionClear();
    return "an exception";
  }
  const char* chars = env->GetStringUTFChars(text, nullptr);
  std::string out = chars != nullptr ? chars : "an exception";
  if (chars != nullptr) env->ReleaseStringUTFChars(text, chars);
  return out;
}

// Clears a pending Java exception so the next JNI call is legal, logging what it was.
bool failed(JNIEnv* env, std::string_view what) {
  if (!env->ExceptionCheck()) return false;
  // Fetched before the clear, which would lose it, and cleared before throwable_text, which calls
  // into Java again.
  jthrowable error = env->ExceptionOccurred();
  env->ExceptionClear();
  spdlog::warn("java bridge: {}: {}", what, error != nullptr ? throwable_text(env, error) : "failed");
  return true;
}

// Runs on whichever thread Java used; deliver posts the handler to the main queue instead of
// running it here. The id is the one create_proxy widened to jlong, so narrowing it back loses
// nothing.
void JNICALL native_invoke(JNIEnv* env, jclass, jlong id, jstring method, jint argument) {
  std::shared_ptr<ProxyTable> table;
  {
    std::lock_guard lock(g_live_mutex);
    table = g_live_proxies;
  }
  if (!table || method == nullptr) return;
  const char* chars = env->GetStringUTFChars(method, nullptr);
  if (chars == nullptr) return;  // out of memory; Java has an exception pending for the caller
  const std::string name = chars;
  env->ReleaseStringUTFChars(method, chars);
  table->deliver(ProxyHandle{static_cast<std::uint32_t>(id)}, name, argument);
}

}  // namespace

// Works in stages, and an early return leaves later members null. call_static then stops on a null
// class_loader_ and create_proxy on a null proxy_helper_. Those two checks also cover a null vm_,
// since neither member is set without a JNIEnv.
JniJavaBridge::JniJavaBridge(JavaVM* vm, jobject context, MainQueue& queue)
    : vm_(vm), proxies_(std::make_shared<ProxyTable>(queue)) {
  JNIEnv* env = vm_ != nullptr ? env_for_this_thread(vm_) : nullptr;
  if (env == nullptr || context == nullptr) {
    spdlog::error("java bridge: no Java VM or app context; every Java call will fail");
    return;
  }
  LocalFrame frame(env, kLocalRefsPerCall);
  if (!frame.ok()) return;

  // Core classes are always there, so only the loader call itself can throw.
  jclass class_class = env->FindClass("java/lang/Class");
  jmethodID get_loader = env->GetMethodID(class_class, "getClassLoader", "()Ljava/lang/ClassLoader;");
  jclass loader_class = env->FindClass("java/lang/ClassLoader");
  load_class_ = env->GetMethodID(loader_class, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
  jclass string_class = env->FindClass("java/lang/String");
  string_from_bytes_ = env->GetMethodID(string_class, "<init>", "([BLjava/lang/String;)V");
  // getClassLoader is a method of Class, so it is called on the context's class object, not on the
  // context.
  jobject loader = env->CallObjectMethod(env->GetObjectClass(context), get_loader);
  if (failed(env, "reading the app's class loader") || loader == nullptr) {
    spdlog::error("java bridge: no class loader; every Java call will fail");
    return;
  }
  // The frame drops its local references on return, so objects needed by later calls are held
  // globally. Method IDs are not references and are stored as they are.
  class_loader_ = env->NewGlobalRef(loader);
  string_class_ = static_cast<jclass>(env->NewGlobalRef(string_class));
  utf8_name_ = static_cast<jstring>(env->NewGlobalRef(env->NewStringUTF("UTF-8")));

  jclass helper = find_class(env, kNativeProxyClass);
  if (helper == nullptr) {
    spdlog::error("java bridge: {} is missing from the APK; Java cannot call back", kNativeProxyClass);
    return;
  }
  proxy_create_ = env->GetStaticMethodID(helper, "create", "(Ljava/lang/Class;J)Ljava/lang/Object;");
  const JNINativeMethod natives[] = {
      {const_cast<char*>("nativeInvoke"), const_cast<char*>("(JLjava/lang/String;I)V"),
       reinterpret_cast<void*>(&native_invoke)},
  };
  // The order matters: failed() first clears the error a missing create method leaves pending, and
  // the || then skips RegisterNatives.
  if (failed(env, fmt::format("binding {}", kNativeProxyClass)) || proxy_create_ == nullptr ||
      env->RegisterNatives(helper, natives, 1) != JNI_OK) {
    failed(env, "registering nativeInvoke");
    spdlog::error("java bridge: {} does not match what the bridge expects", kNativeProxyClass);
    return;
  }
  // This is the global reference find_class keeps in classes_, so the destructor frees it with
  // that map and must not delete it a second time.
  proxy_helper_ = helper;
  // Published only once registration has worked. A bridge made later replaces the table of an
  // earlier one here.
  std::lock_guard lock(g_live_mutex);
  g_live_proxies = proxies_;
}

JniJavaBridge::~JniJavaBridge() {
  {
    std::lock_guard lock(g_live_mutex);
    // A bridge made later may have published its own table, which has to stay.
    if (g_live_proxies == proxies_) g_live_proxies.reset();
  }
  JNIEnv* env = vm_ != nullptr ? env_for_this_thread(vm_) : nullptr;
  if (env == nullptr) return;
  std::lock_guard lock(mutex_);
  for (auto& [id, object] : proxy_objects_) env->DeleteGlobalRef(object);
  for (auto& [name, cls] : classes_) env->DeleteGlobalRef(cls);
  for (jobject ref : {class_loader_, static_cast<jobject>(string_class_), static_cast<jobject>(utf8_name_)}) {
    if (ref != nullptr) env->DeleteGlobalRef(ref);
  }
}

// Returns a global reference owned by classes_, which callers must not delete, or null when the
// class cannot be loaded. Failures are not cached, so the next call tries again. The lock is not
// held while Java loads the class, so other threads can use the cache meanwhile.
jclass JniJavaBridge::find_class(JNIEnv* env, std::string_view dotted_name) {
  const std::string name(dotted_name);
  {
    std::lock_guard lock(mutex_);
    if (auto it = classes_.find(name); it != classes_.end()) return it->second;
  }
  if (class_loader_ == nullptr) return nullptr;
  jstring java_name = env->NewStringUTF(name.c_str());
  jobject cls = env->CallObjectMethod(class_loader_, load_class_, java_name);
  env->DeleteLocalRef(java_name);
  if (failed(env, fmt::format("class {} not found", name)) || cls == nullptr) return nullptr;
  auto global = static_cast<jclass>(env->NewGlobalRef(cls));
  env->DeleteLocalRef(cls);
  std::lock_guard lock(mutex_);
  // Two threads may have raced to load it; keep the first and drop ours.
  auto [it, inserted] = classes_.emplace(name, global);
  if (!inserted) env->DeleteGlobalRef(global);
  return it->second;
}

// Builds the values and the argument part of the signature side by side: an int, a bool and a
// string give (IZLjava/lang/String;) and call_static appends the return type. The references in
// values are local, so the caller's LocalFrame must last until the method has been invoked. On
// false the values are incomplete and the call must not be made.
bool JniJavaBridge::convert_args(JNIEnv* env, const JavaArgs& args, std::string& signature,
                                 std::vector<jvalue>& values) {
  signature = "(";
  values.clear();
  for (const JavaArg& arg : args) {
    jvalue v{};
    if (const int* i = std::get_if<int>(&arg)) {
      signature += 'I';
      v.i = *i;
    } else if (const bool* b = std::get_if<bool>(&arg)) {
      signature += 'Z';
      v.z = *b ? JNI_TRUE : JNI_FALSE;
    } else if (const std::string* s = std::get_if<std::string>(&arg)) {
      signature += "Ljava/lang/String;";
      // Through a byte array: NewStringUTF expects modified UTF-8 and rejects emoji and the
      // like, while String(byte[], "UTF-8") decodes any real UTF-8.
      const auto length = static_cast<jsize>(s->size());
      jbyteArray bytes = env->NewByteArray(length);
      if (bytes == nullptr) {
        failed(env, "making a string argument");
        return false;
      }
      env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(s->data()));
      v.l = env->NewObject(string_class_, string_from_bytes_, bytes, utf8_name_);
      if (failed(env, "making a string argument")) return false;
    } else {
      const ProxyHandle proxy = std::get<ProxyHandle>(arg);
      // Asked before mutex_ is taken, so the table's lock and this one are not held together.
      const std::optional<std::string> iface = proxies_->interface_of(proxy);
      std::lock_guard lock(mutex_);
      auto it = proxy_objects_.find(proxy.id);
      if (!iface || it == proxy_objects_.end()) {
        spdlog::warn("java bridge: proxy#{} is unknown or released", proxy.id);
        return false;
      }
      // JNI finds a method by its declared parameter types, so the interface goes in and not the
      // class of the proxy object.
      signature += "L" + slashed(*iface) + ";";
      // A local reference of our own: release_proxy may drop the global one meanwhile.
      v.l = env->NewLocalRef(it->second);
    }
    values.push_back(v);
  }
  signature += ")";
  return true;
}

JniJavaBridge::CallResult JniJavaBridge::call_static(std::string_view class_name, std::string_view method,
                                                    const JavaArgs& args, bool want_int) {
  if (class_loader_ == nullptr) return {};
  JNIEnv* env = env_for_this_thread(vm_);
  if (env == nullptr) return {};
  // Each string argument makes a byte array and a String.
  LocalFrame frame(env, kLocalRefsPerCall + 2 * static_cast<jint>(args.size()));
  if (!frame.ok()) return {};
  jclass cls = find_class(env, class_name);
  if (cls == nullptr) return {};

  std::string signature;
  std::vector<jvalue> values;
  if (!convert_args(env, args, signature, values)) {
    spdlog::warn("java bridge: {}.{}{} not called", class_name, method, to_string(args));
    return {};
  }
  // The return type is part of the lookup, so a Java method declared to return int is not found by
  // call_static_void.
  signature += want_int ? 'I' : 'V';
  const std::string name(method);
  jmethodID id = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
  if (failed(env, fmt::format("no static method {}.{}{}", class_name, method, signature)) || id == nullptr) {
    return {};
  }
  const std::string what = fmt::format("{}.{}{}", class_name, method, to_string(args));
  if (want_int) {
    const jint result = env->CallStaticIntMethodA(cls, id, values.data());
    // The result has no meaning if the method threw, so this check comes before it is used.
    if (failed(env, what)) return {};
    return {true, static_cast<int>(result)};
  }
  env->CallStaticVoidMethodA(cls, id, values.data());
  return {!failed(env, what), 0};
}

bool JniJavaBridge::call_static_void(std::string_view class_name, std::string_view method,
                                     const JavaArgs& args) {
  return call_static(class_name, method, args, false).ok;
}

std::optional<int> JniJavaBridge::call_static_int(std::string_view class_name,
                                                  std::string_view method, const JavaArgs& args) {
  const CallResult r = call_static(class_name, method, args, true);
  // ok separates a Java method that returned 0 from a call that failed.
  if (!r.ok) return std::nullopt;
  return r.value;
}

ProxyHandle JniJavaBridge::create_proxy(std::string_view interface_name, ProxyHandler handler) {
  if (proxy_helper_ == nullptr) return {};
  JNIEnv* env = env_for_this_thread(vm_);
  if (env == nullptr) return {};
  LocalFrame frame(env, kLocalRefsPerCall);
  if (!frame.ok()) return {};
  jclass iface = find_class(env, interface_name);
  if (iface == nullptr) return {};

  // Registered before Java gets the id, so a call on the new object finds its handler at once. If
  // Java cannot make the object, the entry is taken out again.
  const ProxyHandle proxy = proxies_->add(std::string(interface_name), std::move(handler));
  jobject object = env->CallStaticObjectMethod(proxy_helper_, proxy_create_, iface,
                                               static_cast<jlong>(proxy.id));
  if (failed(env, fmt::format("making a proxy for {}", interface_name)) || object == nullptr) {
    proxies_->remove(proxy);
    return {};
  }
  std::lock_guard lock(mutex_);
  // The object is a local reference that ends with the frame; the global one keeps it alive until
  // release_proxy or the destructor.
  proxy_objects_.emplace(proxy.id, env->NewGlobalRef(object));
  return proxy;
}

// The table entry goes first, which stops delivery even if Java still holds the object. Releasing
// an unknown handle, or the same one twice, does nothing.
void JniJavaBridge::release_proxy(ProxyHandle proxy) {
  proxies_->remove(proxy);
  jobject object = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = proxy_objects_.find(proxy.id);
    if (it == proxy_objects_.end()) return;
    object = it->second;
    proxy_objects_.erase(it);
  }
  if (JNIEnv* env = env_for_this_thread(vm_)) env->DeleteGlobalRef(object);
}

}  // namespace hf

#endif  // defined(HF_JNI)
