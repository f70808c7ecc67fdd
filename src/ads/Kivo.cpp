#include "ads/Kivo.h"

#include <memory>
#include <string_view>

#include <spdlog/spdlog.h>

#include "platform/android/device.h"
#include "platform/android/java_bridge.h"

namespace Kivo {
namespace {

constexpr int32_t kFirstState = static_cast<int32_t>(AdState::ERROR);
constexpr int32_t kLastState = static_cast<int32_t>(AdState::CLICK);

void answer(const AdCallback& callback, AdState state) {
  if (callback) callback(state);
}

}  // namespace

void NativeCallback::onResult(int32_t adState) {
  if (!callbackAction) return;
  if (adState < kFirstState || adState > kLastState) return;
  callbackAction(static_cast<AdState>(adState));
}

void Sdk::request(const char* method, AdCallback callback) {
  hf::JavaBridge& bridge = hf::java_bridge();
  if (!bridge.running_on_android()) {
    answer(callback, AdState::ERROR);
    return;
  }
  auto native = std::make_shared<NativeCallback>();
  native->setListener(callback);
  // The proxy is never released: the SDK may report to it at any later time (a close long
  // after the show), and a report to a released proxy would be lost. It is a few bytes per ad.
  const hf::ProxyHandle proxy =
      bridge.create_proxy(NativeCallback::kInterfaceName, [native](std::string_view java_method, int argument) {
        if (java_method == NativeCallback::kResultMethod) native->onResult(argument);
      });
  if (!proxy.valid()) {
    // Without a proxy Java could never answer, and a caller waiting for its video would wait
    // for ever.
    spdlog::error("Kivo: no proxy for {} could be made; {} fails with ERROR", NativeCallback::kInterfaceName, method);
    answer(callback, AdState::ERROR);
    return;
  }
  if (!bridge.call_static_void(kBridgeClass, method, {proxy})) {
    // The SDK threw or lacks the method, so it will never report: the caller hears ERROR now
    // rather than waiting for a video that is not coming.
    bridge.release_proxy(proxy);
    answer(callback, AdState::ERROR);
  }
}

void Sdk::call(const char* method) {
  hf::JavaBridge& bridge = hf::java_bridge();
  if (!bridge.running_on_android()) return;
  bridge.call_static_void(kBridgeClass, method, {});
}

void Sdk::showVideo(AdCallback callback) { request("showVideo", std::move(callback)); }
void Sdk::showBanner(AdCallback callback) { request("showBanner", std::move(callback)); }
void Sdk::hideBanner() { call("hideBanner"); }

void Sdk::showInter(AdCallback callback) {
  if (getChannel() == Channel::OPPO) {
    answer(callback, AdState::SUCC);
    return;
  }
  request("showInter", std::move(callback));
}

void Sdk::hideInter() { call("hideInter"); }
void Sdk::showInterVideo(AdCallback callback) { request("showInterVideo", std::move(callback)); }
void Sdk::showPrivacy() { call("showPrivacy"); }
void Sdk::showMoreGame() { call("jumpLeisureSubject"); }
void Sdk::clickBtnToAd() { call("clickBtnToAd"); }

Channel Sdk::getChannel() {
  hf::JavaBridge& bridge = hf::java_bridge();
  if (!bridge.running_on_android()) return Channel::NO;
  const std::optional<int> number = bridge.call_static_int(kBridgeClass, kChannelMethod, {});
  if (number == static_cast<int>(Channel::MI)) return Channel::MI;
  if (number == static_cast<int>(Channel::OPPO)) return Channel::OPPO;
  return Channel::NO;
}

// ---------------------------------------------------------------------------------------------

void Ad::reflect(hf::Reflect<Ad>& r) {
  r.method("onModuleLoadedEvent", &Ad::onModuleLoadedEvent)
      .method("onModuleCachedEvent", &Ad::onModuleCachedEvent)
      .method("onModuleClosedEvent", &Ad::onModuleClosedEvent)
      .method("onModuleFailedEvent", &Ad::onModuleFailedEvent);
}

void Ad::onModuleLoadedEvent(std::string placement) { spdlog::info("onModuleLoaded:{}", placement); }
void Ad::onModuleCachedEvent(std::string placement) { spdlog::info("onModuleCached:{}", placement); }
void Ad::onModuleClosedEvent(std::string placement) { spdlog::info("onModuleClosed:{}", placement); }

void Ad::onModuleFailedEvent(std::string placement, std::string error, bool cached) {
  spdlog::info("onModuleFailed:{}:{}:{}", placement, error, cached ? "True" : "False");
}

void Ad::on_first_run() {
  // Automatic rotation between the two landscape orientations only: every screen of the game
  // is laid out for landscape (see docs/decisions.md).
  hf::request_orientation(hf::OrientationRequest::kAutoRotation);
}

}  // namespace Kivo
