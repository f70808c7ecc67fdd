#pragma once
// The mobile-ads component: sits on the scene object named "Admob" and asks the ad network for
// an interstitial or a rewarded video. Nothing waits for a result: the menus fire a request
// and carry on. On Android the request goes to a static method of the ads glue class through
// the Java bridge; elsewhere there is no ad network, so the request is only logged.

#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace hf {

/// The scene object the menus look the component up on.
inline constexpr std::string_view kMobileAdsObjectName = "Admob";

class MobileAds : public Component {
 public:
  /// Java class (dotted) whose static methods show the ads; set per build in scene data.
  std::string java_class = "com.huntfall.ads.MobileAds";
  std::string interstitial_method = "showInterstitial";   ///< static void, no arguments.
  std::string rewarded_method = "showRewardedVideo";       ///< static void, no arguments.

  void request_interstitial();
  void request_rewarded_video();

  /// The component on the active object named "Admob"; null (and a warning) when the scene
  /// has none, so a missing ads object costs an ad, not the game.
  static MobileAds* find_on_scene();

  static void reflect(Reflect<MobileAds>& r);

 private:
  void request(std::string_view what, const std::string& method);
};

}  // namespace hf
