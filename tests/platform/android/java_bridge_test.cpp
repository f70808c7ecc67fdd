/*
 * Drives the Java bridge through its fake, which records calls with their arguments, answers int
 * calls from a script and posts proxy reports to a main queue. Firing a proxy only queues the
 * report; its handler runs later, on the thread that drains. The fixture's tests use a queue of
 * their own, so a drain there sees just their reports. The accessor tests work on process-wide
 * state instead, the installed bridge and the shared queue, and have to leave no pointer to a
 * local fake behind.
 */
#include "platform/android/java_bridge.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/android/fake_java_bridge.h"
#include "platform/mainqueue/main_queue.h"

namespace hf {
namespace {

constexpr const char* kSdkClass = "com.kivo.mini_game.JSBridge";
constexpr const char* kCallbackInterface = "com.kivo.Interface.NativeCallback";

// The thread is kept beside the payload so a test can prove where the handler ran, not just that
// it ran.
struct Report {
  std::string method;
  int argument = 0;
  std::thread::id thread;
};

class JavaBridgeTest : public ::testing::Test {
 protected:
  // The handler appends to reports_ without a lock, which holds only because it runs inside
  // drain(). The method name is copied, since a string_view does not own its characters.
  ProxyHandle make_recording_proxy() {
    return bridge_.create_proxy(kCallbackInterface, [this](std::string_view method, int argument) {
      reports_.push_back({std::string(method), argument, std::this_thread::get_id()});
    });
  }

  // Declared before bridge_, which is built on a reference to it: members are destroyed in reverse
  // order, so the queue outlives the bridge.
  MainQueue queue_;
  FakeJavaBridge bridge_{queue_};
  std::vector<Report> reports_;  // only touched on the draining thread
};

TEST_F(JavaBridgeTest, FakeRecordsEveryCallWithItsArguments) {
  const ProxyHandle proxy = make_recording_proxy();
  bridge_.call_static_void(kSdkClass, "showVideo", {proxy});
  bridge_.call_static_void(kSdkClass, "hideBanner", {});
  bridge_.call_static_int(kSdkClass, "jumpLeisureSubject", {});
  bridge_.call_static_void("org.example.Mixed", "take", {7, true, "text with \"quotes\""});

  const std::vector<JavaCall> calls = bridge_.calls();
  // Fatal on a mismatch, because the checks below index up to calls[3].
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].class_name, kSdkClass);
  EXPECT_EQ(calls[0].method, "showVideo");
  EXPECT_EQ(calls[0].args, (JavaArgs{proxy}));
  EXPECT_FALSE(calls[0].returns_int);
  EXPECT_EQ(calls[1].method, "hideBanner");
  EXPECT_TRUE(calls[1].args.empty());
  EXPECT_EQ(calls[2].method, "jumpLeisureSubject");
  EXPECT_TRUE(calls[2].returns_int);
  // A string literal must travel as a string, not decay to the bool alternative.
  EXPECT_EQ(calls[3].args, (JavaArgs{7, true, std::string("text with \"quotes\"")}));
  // Inner quotes come out unescaped, so this text is for reading and cannot be parsed back.
  EXPECT_EQ(to_string(calls[3].args), "(7, true, \"text with \"quotes\"\")");

  EXPECT_EQ(bridge_.proxy_interface(proxy), kCallbackInterface);
  bridge_.clear_calls();
  EXPECT_TRUE(bridge_.calls().empty());
}

TEST_F(JavaBridgeTest, FakeAnswersIntCallsFromItsScript) {
  EXPECT_EQ(bridge_.call_static_int(kSdkClass, "jumpLeisureSubject", {}), std::nullopt);
  bridge_.script_int(kSdkClass, "jumpLeisureSubject", 2);
  EXPECT_EQ(bridge_.call_static_int(kSdkClass, "jumpLeisureSubject", {}), 2);
  // The script is keyed by class and method together: the 2 set for kSdkClass does not answer for
  // another class.
  EXPECT_EQ(bridge_.call_static_int("other.Class", "jumpLeisureSubject", {}), std::nullopt);
  bridge_.script_int(kSdkClass, "jumpLeisureSubject", 1);
  EXPECT_EQ(bridge_.call_static_int(kSdkClass, "jumpLeisureSubject", {}), 1);
  // Scripting nullopt takes the answer away again.
  bridge_.script_int(kSdkClass, "jumpLeisureSubject", std::nullopt);
  EXPECT_EQ(bridge_.call_static_int(kSdkClass, "jumpLeisureSubject", {}), std::nullopt);
}

TEST_F(JavaBridgeTest, ProxyCallsFromAnotherThreadRunOnDrainInOrder) {
  const ProxyHandle proxy = make_recording_proxy();
  ASSERT_TRUE(proxy.valid());
  // The SDK reports a show, a success and a close from a thread of its own.
  std::thread sdk([&] {
    EXPECT_TRUE(bridge_.fire_proxy(proxy, "onResult", 2));
    EXPECT_TRUE(bridge_.fire_proxy(proxy, "onResult", 1));
    EXPECT_TRUE(bridge_.fire_proxy(proxy, "onResult", 3));
  });
  // Joining first means all three reports are already queued, so the empty check below cannot pass
  // merely because the thread was late.
  sdk.join();
  EXPECT_TRUE(reports_.empty()) << "handlers may only run when the game loop drains";

  EXPECT_EQ(queue_.drain(), 3u);
  ASSERT_EQ(reports_.size(), 3u);
  const int expected[] = {2, 1, 3};
  for (std::size_t i = 0; i < reports_.size(); ++i) {
    EXPECT_EQ(reports_[i].method, "onResult");
    EXPECT_EQ(reports_[i].argument, expected[i]);
    EXPECT_EQ(reports_[i].thread, std::this_thread::get_id());
  }
}

TEST_F(JavaBridgeTest, ReleasedProxyHearsNothingMore) {
  const ProxyHandle proxy = make_recording_proxy();
  // True means queued, not handled. The report is therefore waiting when the proxy is released,
  // and the empty list at the end shows it was dropped during the drain.
  ASSERT_TRUE(bridge_.fire_proxy(proxy, "onResult", 1));
  bridge_.release_proxy(proxy);  // before the drain: the queued report must be dropped
  EXPECT_FALSE(bridge_.fire_proxy(proxy, "onResult", 1));
  EXPECT_FALSE(bridge_.fire_proxy(ProxyHandle{}, "onResult", 1));
  queue_.drain();
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(bridge_.proxy_interface(proxy), std::nullopt);
}

TEST_F(JavaBridgeTest, AHandlerMayReleaseItsOwnProxy) {
  int heard = 0;
  ProxyHandle proxy;
  // Captured by reference because the handle is assigned only after create_proxy returns; a copy
  // would hold the empty handle.
  proxy = bridge_.create_proxy(kCallbackInterface, [&](std::string_view, int) {
    ++heard;
    bridge_.release_proxy(proxy);
  });
  bridge_.fire_proxy(proxy, "onResult", 1);
  // Both reports are queued before either is handled. The first raises heard to 1 and releases the
  // proxy, so the second finds it gone and heard stays 1.
  bridge_.fire_proxy(proxy, "onResult", 1);
  queue_.drain();
  EXPECT_EQ(heard, 1);
}

TEST_F(JavaBridgeTest, ReportsQueuedByADestroyedBridgeAreDropped) {
  // Held by pointer so it can be destroyed while queue_ lives on with its report still inside.
  auto doomed = std::make_unique<FakeJavaBridge>(queue_);
  bool heard = false;
  const ProxyHandle proxy = doomed->create_proxy(kCallbackInterface, [&](std::string_view, int) { heard = true; });
  doomed->fire_proxy(proxy, "onResult", 1);
  doomed.reset();
  queue_.drain();
  EXPECT_FALSE(heard);
}

TEST(JavaBridgeAccessor, DefaultsToANullBridgeAndCanBeReplaced) {
  JavaBridge& fallback = java_bridge();
  EXPECT_FALSE(fallback.running_on_android());
  fallback.call_static_void(kSdkClass, "hideBanner", {});
  EXPECT_EQ(fallback.call_static_int(kSdkClass, "jumpLeisureSubject", {}), std::nullopt);
  EXPECT_FALSE(fallback.create_proxy(kCallbackInterface, [](std::string_view, int) {}).valid());

  FakeJavaBridge fake;
  // The previous bridge comes back as nullptr, not as the fallback's address, when none was
  // installed.
  EXPECT_EQ(set_java_bridge(&fake), nullptr);
  EXPECT_EQ(&java_bridge(), &fake);
  EXPECT_TRUE(java_bridge().running_on_android());
  fake.set_running_on_android(false);
  EXPECT_FALSE(java_bridge().running_on_android());
  // Must happen before fake leaves scope, or the accessor would keep a dangling pointer. Passing
  // nullptr brings the same fallback object back.
  EXPECT_EQ(set_java_bridge(nullptr), &fake);
  EXPECT_EQ(&java_bridge(), &fallback);
}

TEST(JavaBridgeAccessor, FakeDeliversThroughTheProcessQueueByDefault) {
  // Empties the shared queue of anything earlier tests left, so the later drain concerns this
  // report.
  main_queue().drain();
  FakeJavaBridge fake;
  int heard = -1;
  const ProxyHandle proxy = fake.create_proxy(kCallbackInterface, [&](std::string_view, int a) { heard = a; });
  std::thread([&] { fake.fire_proxy(proxy, "onResult", 4); }).join();
  EXPECT_EQ(heard, -1);
  main_queue().drain();
  EXPECT_EQ(heard, 4);
}

}  // namespace
}  // namespace hf
