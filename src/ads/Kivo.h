#pragma once
// The bridge to the publisher's Android ad SDK. Every advertising call of the game goes
// through Kivo::Sdk, which calls static methods of the SDK's Java bridge class; results come
// back through a NativeCallback proxy that Java may call any number of times, from a thread of
// its own. The Java bridge hands every such call to the main queue (an event queue), so a
// callback given here always runs on the game loop, where it may start sequences and change
// game state. Off Android every request that expects a result fails at once with ERROR, so the
// game runs unchanged on the desktop.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/engine.h"

namespace Kivo {

/// Result of an advertising request, as the SDK reports it.
enum class AdState : int32_t {
  ERROR = 0,  ///< Failed or not available; also the immediate answer off Android.
  SUCC = 1,   ///< Completed; for a rewarded video, the reward is earned.
  SHOW = 2,   ///< Being shown.
  CLOSE = 3,  ///< Closed.
  CLICK = 4,  ///< Clicked.
};

/// The distribution channel the SDK reports.
enum class Channel : int32_t { NO = 0, MI = 1, OPPO = 2 };

using AdCallback = std::function<void(AdState)>;

/// The game's side of the Java interface "com.kivo.Interface.NativeCallback". One is made per
/// request that expects results and lives as long as Java may report to it.
class NativeCallback {
 public:
  static constexpr const char* kInterfaceName = "com.kivo.Interface.NativeCallback";
  static constexpr const char* kResultMethod = "onResult";

  AdCallback callbackAction;  ///< May be empty: results are then ignored.

  void setListener(AdCallback callback) { callbackAction = std::move(callback); }
  /// A report from Java: 0..4 map to AdState and reach the callback; other numbers are dropped.
  void onResult(int32_t adState);
};

class Sdk {
 public:
  static constexpr const char* kBridgeClass = "com.kivo.mini_game.JSBridge";
  /// The static int method that answers the channel number. The more-games page lives behind
  /// "jumpLeisureSubject", so asking that one for the channel would open the page.
  static constexpr const char* kChannelMethod = "getChannel";

  static void showVideo(AdCallback callback = {});
  static void showBanner(AdCallback callback = {});
  static void hideBanner();
  /// On channel OPPO no interstitial is requested: the callback gets SUCC at once.
  static void showInter(AdCallback callback = {});
  static void hideInter();
  static void showInterVideo(AdCallback callback = {});
  static void showPrivacy();
  static void showMoreGame();
  static void clickBtnToAd();
  /// NO off Android and for any number but 1 (MI) and 2 (OPPO).
  static Channel getChannel();

 private:
  static void request(const char* method, AdCallback callback);
  static void call(const char* method);
};

/// Logs the events an advertising plug-in delivers by method name.
class Ad : public hf::Component {
 public:
  void onModuleLoadedEvent(std::string placement);
  void onModuleCachedEvent(std::string placement);
  void onModuleClosedEvent(std::string placement);
  void onModuleFailedEvent(std::string placement, std::string error, bool cached);

  static void reflect(hf::Reflect<Ad>& r);

 protected:
  void on_first_run() override;
};

}  // namespace Kivo

HF_ENUM_NAMES(Kivo::AdState, {"ERROR", 0}, {"SUCC", 1}, {"SHOW", 2}, {"CLOSE", 3}, {"CLICK", 4});
HF_ENUM_NAMES(Kivo::Channel, {"NO", 0}, {"MI", 1}, {"OPPO", 2});
