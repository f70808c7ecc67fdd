/*
 * Passes ad requests from the game to static Java methods through the bridge, or just logs them
 * when not on Android. Callers get the component from find_on_scene, which may return null, and
 * both public requests funnel into one private helper that differs only in label and method name.
 */
#include "platform/kits/ads/mobile_ads.h"

#include <spdlog/spdlog.h>

#include "platform/android/java_bridge.h"

namespace hf {

void MobileAds::reflect(Reflect<MobileAds>& r) {
  r.field("java_class", &MobileAds::java_class)
      .field("interstitial_method", &MobileAds::interstitial_method)
      .field("rewarded_method", &MobileAds::rewarded_method)
      .method("RequestInterstitial", &MobileAds::request_interstitial)
      .method("RequestRewardedVideo", &MobileAds::request_rewarded_video);
}

void MobileAds::request_interstitial() { request("interstitial", interstitial_method); }

void MobileAds::request_rewarded_video() { request("rewarded video", rewarded_method); }

void MobileAds::request(std::string_view what, const std::string& method) {
  JavaBridge& bridge = java_bridge();
  if (!bridge.running_on_android()) {
    spdlog::info("ads: {} requested on '{}' (no ad network off Android)", what, object().name());
    return;
  }
  // The empty argument list has to match the Java side, whose methods take no arguments.
  bridge.call_static_void(java_class, method, {});
}

MobileAds* MobileAds::find_on_scene() {
  Engine* engine = Engine::current_or_null();
  // A missing engine, object or component each leaves the next pointer null, so the three cases
  // end in the one warning below, repeated on each failed lookup.
  SceneObject* holder = engine != nullptr ? engine->find(kMobileAdsObjectName) : nullptr;
  MobileAds* ads = holder != nullptr ? holder->get_component<MobileAds>() : nullptr;
  if (ads == nullptr)
    spdlog::warn("ads: no active object '{}' with a MobileAds component in scene '{}'; the ad is skipped",
                 kMobileAdsObjectName, engine != nullptr ? engine->active_scene() : std::string("(none)"));
  return ads;
}

}  // namespace hf
