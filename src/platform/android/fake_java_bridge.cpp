/*
 * Stands in for the Java side with scripted answers: calls are recorded, and their results come
 * from what was scripted beforehand. One mutex guards the platform flag, the scripts and the call
 * record. Proxies live in a separate table built on the main queue, and these methods reach it
 * without taking that mutex.
 */
#include "platform/android/fake_java_bridge.h"

namespace hf {

FakeJavaBridge::FakeJavaBridge(MainQueue& queue) : proxies_(queue) {}

void FakeJavaBridge::set_running_on_android(bool on_android) {
  std::lock_guard lock(mutex_);
  on_android_ = on_android;
}

void FakeJavaBridge::script_int(std::string class_name, std::string method, std::optional<int> value) {
  std::lock_guard lock(mutex_);
  // One answer is kept for each class and method: scripting 40 and then 60 leaves 60. An empty
  // value makes the call answer nothing, as if unscripted.
  for (ScriptedInt& s : script_) {
    if (s.class_name == class_name && s.method == method) {
      s.value = value;
      return;
    }
  }
  script_.push_back({std::move(class_name), std::move(method), value});
}

// Returns a copy, so the caller can walk it while other threads add calls.
std::vector<JavaCall> FakeJavaBridge::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeJavaBridge::clear_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::optional<std::string> FakeJavaBridge::proxy_interface(ProxyHandle proxy) const {
  return proxies_.interface_of(proxy);
}

bool FakeJavaBridge::fire_proxy(ProxyHandle proxy, std::string_view method, int argument) {
  return proxies_.deliver(proxy, method, argument);
}

bool FakeJavaBridge::running_on_android() const {
  std::lock_guard lock(mutex_);
  return on_android_;
}

void FakeJavaBridge::script_failure(std::string class_name, std::string method) {
  std::lock_guard lock(mutex_);
  // Only the class and method of this entry are compared; the arguments stay empty. It affects
  // void calls alone.
  failing_.push_back({std::move(class_name), std::move(method), {}, false});
}

bool FakeJavaBridge::call_static_void(std::string_view class_name, std::string_view method,
                                      const JavaArgs& args) {
  std::lock_guard lock(mutex_);
  // Recorded before the failure check, so a call scripted to fail still appears in calls().
  calls_.push_back({std::string(class_name), std::string(method), args, false});
  for (const JavaCall& f : failing_)
    if (f.class_name == class_name && f.method == method) return false;
  return true;
}

std::optional<int> FakeJavaBridge::call_static_int(std::string_view class_name,
                                                   std::string_view method, const JavaArgs& args) {
  std::lock_guard lock(mutex_);
  calls_.push_back({std::string(class_name), std::string(method), args, true});
  for (const ScriptedInt& s : script_) {
    if (s.class_name == class_name && s.method == method) return s.value;
  }
  return std::nullopt;
}

ProxyHandle FakeJavaBridge::create_proxy(std::string_view interface_name, ProxyHandler handler) {
  return proxies_.add(std::string(interface_name), std::move(handler));
}

void FakeJavaBridge::release_proxy(ProxyHandle proxy) { proxies_.remove(proxy); }

}  // namespace hf
