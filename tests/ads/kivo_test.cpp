/*
 * Checks how ad requests turn into static Java calls and how their results come back, using a fake
 * bridge that records calls instead of running Java. The fixture installs the fake for each test
 * and restores the previous bridge afterwards. A request with results passes one callback proxy;
 * the test fires reports at that proxy, drains the queue and compares the states the recorder
 * collected. Failures known at the time of the request skip the queue and are answered at once.
 */
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ads/Kivo.h"
#include "platform/android/fake_java_bridge.h"
#include "platform/mainqueue/main_queue.h"
#include "support/game_fixture.h"

namespace hf::test {
namespace {

using Kivo::AdState;
using Kivo::Channel;
using Kivo::Sdk;

constexpr const char* kBridge = "com.kivo.mini_game.JSBridge";

class Bridge : public GameTest {
 protected:
  // set_java_bridge returns the bridge it replaces, which the destructor puts back. The members
  // are declared in the order this needs: queue, fake, then the saved pointer.
  Bridge() : fake_(queue_), before_(set_java_bridge(&fake_)) {}
  ~Bridge() override { set_java_bridge(before_); }

  // Records every result a request reports, and on which thread it ran.
  Kivo::AdCallback recorder() {
    // The callback holds the fixture's address, so it must not be called after the test has ended.
    return [this](AdState s) {
      results_.push_back(s);
      threads_.push_back(std::this_thread::get_id());
    };
  }
  // Any other argument list gives an invalid handle, so a wrong call fails an expectation instead
  // of throwing from std::get.
  ProxyHandle proxy_of(const JavaCall& call) const {
    return call.args.size() == 1 && std::holds_alternative<ProxyHandle>(call.args[0])
               ? std::get<ProxyHandle>(call.args[0])
               : ProxyHandle{};
  }

  MainQueue queue_;
  FakeJavaBridge fake_;
  JavaBridge* before_;
  std::vector<AdState> results_;
  std::vector<std::thread::id> threads_;
};

TEST_F(Bridge, EachRequestCallsItsStaticMethodWithOneCallbackProxy) {
  struct Case {
    void (*request)(Kivo::AdCallback);
    const char* method;
  } cases[] = {{Sdk::showVideo, "showVideo"},
               {Sdk::showBanner, "showBanner"},
               {Sdk::showInter, "showInter"},
               {Sdk::showInterVideo, "showInterVideo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    fake_.clear_calls();
    // Even with an empty callback a proxy is expected, so the Java side gets the same argument
    // either way.
    c.request({});
    const std::vector<JavaCall> calls = fake_.calls();
    ASSERT_FALSE(calls.empty());
    // The last call is the request itself; others may come before it, as showInter's behaviour
    // depends on the channel.
    const JavaCall& request = calls.back();
    EXPECT_EQ(request.class_name, kBridge);
    EXPECT_EQ(request.method, c.method);
    const ProxyHandle proxy = proxy_of(request);
    ASSERT_TRUE(proxy.valid()) << to_string(request.args);
    EXPECT_EQ(fake_.proxy_interface(proxy), "com.kivo.Interface.NativeCallback");
  }
}

TEST_F(Bridge, RequestsWithoutResultsCallTheirMethodWithNoArguments) {
  struct Case {
    void (*request)();
    const char* method;
  } cases[] = {{Sdk::hideBanner, "hideBanner"},   {Sdk::hideInter, "hideInter"},
               {Sdk::showPrivacy, "showPrivacy"}, {Sdk::showMoreGame, "jumpLeisureSubject"},
               {Sdk::clickBtnToAd, "clickBtnToAd"}};
  for (const Case& c : cases) {
    fake_.clear_calls();
    c.request();
    const std::vector<JavaCall> calls = fake_.calls();
    // Exactly one call, so none of these may ask for the channel first.
    ASSERT_EQ(calls.size(), 1u) << c.method;
    EXPECT_EQ(calls[0].class_name, kBridge);
    EXPECT_EQ(calls[0].method, c.method);
    EXPECT_TRUE(calls[0].args.empty());
    EXPECT_FALSE(calls[0].returns_int);
  }
}

TEST_F(Bridge, OffAndroidEveryRequestAnswersErrorAtOnce) {
  fake_.set_running_on_android(false);
  for (auto request : {Sdk::showVideo, Sdk::showBanner, Sdk::showInter, Sdk::showInterVideo}) request(recorder());
  EXPECT_EQ(results_, std::vector<AdState>(4, AdState::ERROR)) << "synchronously, before any drain";
  Sdk::hideBanner();
  Sdk::showMoreGame();
  Sdk::showVideo({});  // no callback: nothing to tell, nothing to crash
  // Covers all the requests above: off Android nothing may reach the bridge.
  EXPECT_TRUE(fake_.calls().empty());
  EXPECT_EQ(Sdk::getChannel(), Channel::NO);
}

TEST_F(Bridge, ARequestTheSdkCannotTakeAnswersErrorAtOnceAndDropsItsProxy) {
  fake_.script_failure(kBridge, "showVideo");
  Sdk::showVideo(recorder());
  EXPECT_EQ(results_, std::vector<AdState>{AdState::ERROR}) << "a caller must not wait for a video that never comes";
  // The failed attempt is still recorded, which is how its proxy handle can be found and shown to
  // be released.
  const std::vector<JavaCall> calls = fake_.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(fake_.proxy_interface(proxy_of(calls[0])).has_value());
}

TEST_F(Bridge, TheChannelComesFromTheIntMethod) {
  // A number without a channel, such as 7, and a call that gives no answer both count as NO.
  struct Case {
    std::optional<int> answer;
    Channel channel;
  } cases[] = {{1, Channel::MI}, {2, Channel::OPPO}, {0, Channel::NO}, {7, Channel::NO}, {std::nullopt, Channel::NO}};
  for (const Case& c : cases) {
    fake_.script_int(kBridge, Sdk::kChannelMethod, c.answer);
    EXPECT_EQ(Sdk::getChannel(), c.channel) << c.answer.value_or(-1);
  }
  fake_.clear_calls();
  (void)Sdk::getChannel();
  ASSERT_EQ(fake_.calls().size(), 1u);
  EXPECT_TRUE(fake_.calls()[0].returns_int);
  EXPECT_NE(fake_.calls()[0].method, "jumpLeisureSubject") << "asking the channel must not open the more-games page";
}

TEST_F(Bridge, OnOppoNoInterstitialIsRequestedAndTheCallerHearsSuccess) {
  fake_.script_int(kBridge, Sdk::kChannelMethod, 2);
  Sdk::showInter(recorder());
  Sdk::showInter();
  // There is one result for two requests because the second has no callback. It arrives without a
  // drain.
  EXPECT_EQ(results_, std::vector<AdState>{AdState::SUCC});
  for (const JavaCall& call : fake_.calls()) EXPECT_NE(call.method, "showInter");
}

TEST_F(Bridge, ResultsMapToStatesOutOfRangeOnesAreDroppedAndEveryReportIsPassedOn) {
  Sdk::showVideo(recorder());
  const ProxyHandle proxy = proxy_of(fake_.calls().back());
  // Eight reports give six states: 7 and -1 are dropped, and the repeated 1 is passed on twice. 2
  // is SHOW, 1 SUCC, 3 CLOSE, 4 CLICK and 0 ERROR.
  for (int report : {2, 1, 1, 7, -1, 3, 4, 0}) fake_.fire_proxy(proxy, "onResult", report);
  queue_.drain();
  EXPECT_EQ(results_, (std::vector<AdState>{AdState::SHOW, AdState::SUCC, AdState::SUCC, AdState::CLOSE,
                                            AdState::CLICK, AdState::ERROR}));
  fake_.fire_proxy(proxy, "somethingElse", 1);
  queue_.drain();
  EXPECT_EQ(results_.size(), 6u) << "only onResult reports results";
}

TEST_F(Bridge, ARequestWithoutACallbackIgnoresItsResults) {
  Kivo::NativeCallback native;
  // This result is not kept for later: the listener set next hears only the 4. Called directly,
  // onResult needs no drain.
  native.onResult(1);  // no listener: nothing happens
  native.setListener(recorder());
  native.onResult(4);
  EXPECT_EQ(results_, std::vector<AdState>{AdState::CLICK});
}

TEST_F(Bridge, ResultsFromAnotherThreadRunOnTheGameLoop) {
  Sdk::showVideo(recorder());
  const ProxyHandle proxy = proxy_of(fake_.calls().back());
  std::thread::id sdk_thread;
  std::thread sdk([&] {
    sdk_thread = std::this_thread::get_id();
    fake_.fire_proxy(proxy, "onResult", 1);
    fake_.fire_proxy(proxy, "onResult", 3);
  });
  // Joined before anything is read, so both reports are queued and sdk_thread can be read without
  // a race.
  sdk.join();
  EXPECT_TRUE(results_.empty()) << "nothing runs on the SDK's thread";
  // The drain returns how many tasks it ran, one per report, and they run in the order they were
  // fired.
  EXPECT_EQ(queue_.drain(), 2u);
  ASSERT_EQ(results_, (std::vector<AdState>{AdState::SUCC, AdState::CLOSE}));
  for (const auto& id : threads_) {
    EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_NE(id, sdk_thread);
  }
}

}  // namespace
}  // namespace hf::test
