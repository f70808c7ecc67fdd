#include "platform/android/device.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/android/java_bridge.h"

#if defined(__ANDROID__)
#include <jni.h>

#include "platform/android/jni_java_bridge.h"
#endif

namespace hf {

namespace {

// SDL's own activity applies an orientation hint to a window that already exists.
constexpr const char* kSdlActivityClass = "org.libsdl.app.SDLActivity";

}  // namespace

const char* orientation_hint(OrientationRequest request) {
  // SDL's names: "LandscapeLeft" is the usual landscape (the device's right edge up), and the
  // pair lets the sensor choose between the two.
  return request == OrientationRequest::kAutoRotation ? "LandscapeLeft LandscapeRight" : "LandscapeLeft";
}

void request_orientation(OrientationRequest request) {
  const char* hint = orientation_hint(request);
  SDL_SetHint(SDL_HINT_ORIENTATIONS, hint);
  JavaBridge& bridge = java_bridge();
  if (!bridge.running_on_android()) {
    spdlog::debug("screen orientation: {} (a desktop window does not turn)", hint);
    return;
  }
  int width = 0;
  int height = 0;
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(window, &width, &height);
  if (!bridge.call_static_void(kSdlActivityClass, "setOrientation", {width, height, false, std::string(hint)}))
    spdlog::warn("screen orientation: SDL's activity did not take '{}'", hint);
}

DeviceInsets device_safe_insets(int width, int height) {
  JavaBridge& bridge = java_bridge();
  if (!bridge.running_on_android()) return {};
  const float limit = static_cast<float>(std::min(width, height)) * kMaxInsetShare;
  auto edge = [&](const char* method) {
    const std::optional<int> px = bridge.call_static_int(kActivityClass, method, {});
    if (!px) return 0;
    if (*px < 0 || static_cast<float>(*px) > limit) {
      spdlog::warn("safe area: {}.{} answered {} px for a {}x{} screen; that edge is taken as uncovered",
                   kActivityClass, method, *px, width, height);
      return 0;
    }
    return *px;
  };
  return {edge("safeInsetLeft"), edge("safeInsetTop"), edge("safeInsetRight"), edge("safeInsetBottom")};
}

void install_device_java_bridge() {
#if defined(__ANDROID__)
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
  auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
  JavaVM* vm = nullptr;
  if (env == nullptr || activity == nullptr || env->GetJavaVM(&vm) != JNI_OK) {
    spdlog::error("java bridge: SDL gave no Java VM or activity; ads and the safe area are off");
    return;
  }
  // Lives as long as the process: Java may report to its proxies until the very end.
  static JniJavaBridge bridge(vm, activity);
  env->DeleteLocalRef(activity);
  set_java_bridge(&bridge);
#endif
}

}  // namespace hf
