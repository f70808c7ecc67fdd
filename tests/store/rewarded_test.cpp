// The free-currency packs against the ad bridge's fake: only a finished video pays, half a
// second after its report, with the click.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menus/UIScreens.h"
#include "menus/menu_fixture.h"
#include "ads/Kivo.h"
#include "platform/android/fake_java_bridge.h"
#include "store/InApp_Purchases.h"

namespace hf::test {
namespace {

// Each test opens the menu on screen 4 with a FakeJavaBridge installed, taps a pack's Watch button
// and picks the callback proxy out of the recorded showVideo call. The test then plays the ad
// SDK's part: report() fires onResult on that proxy and steps one frame, and run() lets game time
// pass until gold is due. A proxy still works after a report, so a test can fire one twice or hold
// two and answer them in either order.
constexpr const char* kPacks = "MenuCanvas/FreeCoins";

class Rewarded : public MenuTest {
 protected:
  // Installed in the constructor, which runs before SetUp(), so the menu already opens against the
  // fake. The destructor puts the old bridge back while bridge_ is still alive, so no pointer to a
  // destroyed fake stays installed.
  Rewarded() { previous_ = set_java_bridge(&bridge_); }
  ~Rewarded() override { set_java_bridge(previous_); }
  void SetUp() override {
    open_menu();
    hub().ref_UIScreens->setScreen(4);
    frames(1);
  }
  /// Taps pack `i` and returns the callback proxy the video request handed to Java.
  ProxyHandle tap_pack(int i) {
    // The loop below returns the first showVideo it finds. Without this, a second tap in the same
    // test would get the first pack's proxy again.
    bridge_.clear_calls();
    tap(std::string(kPacks) + "/Pack" + std::to_string(i) + "/Watch");
    for (const JavaCall& call : bridge_.calls())
      if (call.method == "showVideo" && !call.args.empty())
        if (const auto* proxy = std::get_if<ProxyHandle>(&call.args.front())) return *proxy;
    ADD_FAILURE() << "no showVideo request with a callback";
    return {};
  }
  void report(ProxyHandle proxy, Kivo::AdState state) {
    // A failed ASSERT leaves only this helper: the frame is skipped and the calling test goes on.
    ASSERT_TRUE(bridge_.fire_proxy(proxy, "onResult", static_cast<int>(state)));
    frames(1);  // the main queue hands it to the game loop
  }
  FakeJavaBridge bridge_;
  JavaBridge* previous_ = nullptr;
};

TEST_F(Rewarded, EveryPackShowsTheRewardWordingInThePlayersLanguageAndItsGold) {
  const char* gold_of[] = {"250", "500", "1000", "2000"};
  for (const auto& [language, code] : {std::pair{"English", "en"}, std::pair{"Japanese", "ja"}}) {
    SCOPED_TRACE(language);
    prefs().set_string("setlanguage", language);
    hub().ref_UIScreens->setScreen(4);
    frames(1);
    for (int i = 0; i < 4; ++i) {
      const std::string pack = std::string(kPacks) + "/Pack" + std::to_string(i);
      EXPECT_EQ(text(pack + "/Reward"), table_text(code, "key_watch_video_reward"));
      EXPECT_EQ(text(pack + "/Gold"), gold_of[i]);
    }
  }
}

TEST_F(Rewarded, AFinishedVideoPaysHalfASecondLaterWithTheClick) {
  const ProxyHandle proxy = tap_pack(1);
  // Counted after the tap, so a click made by the button itself is not taken for the one the
  // success makes.
  const int clicks_after_tap = clicks();
  report(proxy, Kivo::AdState::SUCC);
  EXPECT_EQ(clicks(), clicks_after_tap + 1) << "the click sounds when the video succeeds";
  EXPECT_EQ(gold(), 0);
  // Together with the frame in report() this is about 0.42 s, still short of the delay; the next
  // 0.15 s brings it to about 0.57 s.
  run(0.4);
  EXPECT_EQ(gold(), 0);
  run(0.15);
  EXPECT_EQ(gold(), 500);
  EXPECT_EQ(text("MenuCanvas/TopBar/Gold"), "500");
}

TEST_F(Rewarded, OtherResultsPayNothing) {
  const ProxyHandle proxy = tap_pack(0);
  for (Kivo::AdState s : {Kivo::AdState::ERROR, Kivo::AdState::SHOW, Kivo::AdState::CLOSE, Kivo::AdState::CLICK})
    report(proxy, s);
  ASSERT_TRUE(bridge_.fire_proxy(proxy, "onResult", 9));
  // Twice the payment delay, so a wrongly scheduled payment would have arrived by now.
  run(1.0);
  EXPECT_EQ(gold(), 0);
}

TEST_F(Rewarded, TwoSuccessesPayTwiceEachHalfASecondAfterItsReport) {
  const ProxyHandle proxy = tap_pack(2);
  report(proxy, Kivo::AdState::SUCC);
  // The first payment is due at 0.5 s and the second, reported at about 0.3 s, at 0.8 s. The
  // checks fall near 0.57 s and 0.87 s, so a second report that restarted the first one's wait
  // would show as 0 gold at the first check.
  run(0.3);
  report(proxy, Kivo::AdState::SUCC);
  run(0.25);
  EXPECT_EQ(gold(), 1000);
  run(0.3);
  EXPECT_EQ(gold(), 2000);
}

TEST_F(Rewarded, EachOfTwoPendingVideosPaysItsOwnPack) {
  const ProxyHandle small = tap_pack(0);
  const ProxyHandle large = tap_pack(3);
  // Answered in the reverse order of the taps. The sum must be 2000 + 250; paying both by the last
  // tapped pack would give 4000.
  report(large, Kivo::AdState::SUCC);
  report(small, Kivo::AdState::SUCC);
  run(0.6);
  EXPECT_EQ(gold(), 2250);
}

TEST_F(Rewarded, OffAndroidTheVideoFailsAtOnceAndNothingIsPaid) {
  bridge_.set_running_on_android(false);
  // Tapped directly, because tap_pack() fails the test when no showVideo request is made.
  tap(std::string(kPacks) + "/Pack3/Watch");
  run(1.0);
  EXPECT_EQ(gold(), 0);
  // The menu's Admob object asks for its screen orientation when it first runs; no ad is asked for.
  for (const JavaCall& call : bridge_.calls()) EXPECT_EQ(call.method, "setOrientation");
}

TEST_F(Rewarded, AVideoThatCannotBeHadSaysSoForAWhile) {
  const std::string message = std::string(kPacks) + "/Unavailable";
  EXPECT_FALSE(shown(message));
  // Off a phone there is no ad SDK; on one, a failed request means no video to show.
  for (const auto& [on_android, key] : {std::pair{false, "key_videos_unavailable_here"},
                                        std::pair{true, "key_videoisnotavailable"}}) {
    SCOPED_TRACE(key);
    bridge_.set_running_on_android(on_android);
    // Only the Android pass has a request to answer with ERROR; off Android the tap alone brings
    // up the message.
    if (on_android) report(tap_pack(1), Kivo::AdState::ERROR);
    else tap(std::string(kPacks) + "/Pack1/Watch");
    EXPECT_TRUE(shown(message));
    EXPECT_EQ(text(message + "/Text"), table_text("en", key));
    // The two checks stand on either side of kMessageSeconds: 0.3 s before it, then 0.1 s after
    // it.
    run(InApp_Purchases::kMessageSeconds - 0.3);
    EXPECT_TRUE(shown(message));
    run(0.4);
    EXPECT_FALSE(shown(message));
  }
  EXPECT_EQ(gold(), 0);
}

TEST_F(Rewarded, APackOutsideTheInventorysListPaysNothing) {
  // The packs are numbered 0 to 3, so 4 is the first index past the end. The wait outlasts the
  // half-second delay, so a late payment would be seen.
  get<InApp_Purchases>(kPacks)->ItemClick(4);
  run(0.6);
  EXPECT_EQ(gold(), 0);
}

}  // namespace
}  // namespace hf::test
