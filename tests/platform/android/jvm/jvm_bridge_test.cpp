// The JNI bridge inside a real JVM, run with -Xcheck:jni: the game's own NativeProxy and
// stand-ins for the ad SDK's classes that have exactly the static methods Kivo::Sdk calls. The
// SDK's results come from a Java thread of its own and must reach the game only through the
// main queue; Java exceptions are logged, not fatal; and thousands of calls from the game
// thread (which never returns to Java, so nothing else would free its local references) leave
// the JVM's checker silent.
//
// One JVM per process, so this program has its own main and runs as one test.

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ads/Kivo.h"
#include "platform/android/jni_java_bridge.h"
#include "platform/mainqueue/main_queue.h"
#include "support/log_capture.h"

namespace hf::test {
namespace {

using Kivo::AdState;
using Kivo::Channel;
using Kivo::Sdk;

constexpr const char* kScript = "org.huntfall.jvmtest.SdkScript";
constexpr const char* kSdk = "com.kivo.mini_game.JSBridge";

JavaVM* g_vm = nullptr;
std::mutex g_output_mutex;
std::string g_output;  ///< Everything the JVM printed. Guarded by g_output_mutex.

// The JVM prints -Xcheck:jni's findings through this hook, so the test can read them.
jint JNICALL capture_output(FILE* stream, const char* format, va_list args) {
  char line[2048];
  const int n = std::vsnprintf(line, sizeof line, format, args);
  std::fputs(line, stream);
  std::lock_guard lock(g_output_mutex);
  g_output += line;
  return n;
}

std::string jvm_output() {
  std::lock_guard lock(g_output_mutex);
  return g_output;
}

class JvmBridge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    JNIEnv* env = nullptr;
    ASSERT_EQ(g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
    // The app's context on a phone is the activity; here any object of a class-path class.
    jclass host = env->FindClass("org/huntfall/jvmtest/SdkScript");
    ASSERT_NE(host, nullptr);
    jobject context = env->AllocObject(host);
    bridge_ = new JniJavaBridge(g_vm, context, *queue_);
    env->DeleteLocalRef(context);
    env->DeleteLocalRef(host);
  }
  static void TearDownTestSuite() {
    delete bridge_;
    bridge_ = nullptr;
  }

  JvmBridge() : before_(set_java_bridge(bridge_)) {
    bridge_->call_static_void(kScript, "reset", {});
    output_before_ = jvm_output().size();
  }
  void TearDown() override {
    set_java_bridge(before_);
    queue_->drain();
    const std::string said = jvm_output().substr(output_before_);
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    EXPECT_EQ(said.find("FATAL"), std::string::npos) << said;
  }

  int calls_of(const char* method) { return bridge_->call_static_int(kScript, "callCount", {std::string(method)}).value_or(-1); }
  void await_reports() { bridge_->call_static_void(kScript, "awaitReporters", {}); }
  Kivo::AdCallback recorder() {
    return [this](AdState s) {
      results_.push_back(s);
      threads_.push_back(std::this_thread::get_id());
    };
  }

  static inline MainQueue* queue_ = new MainQueue;
  static inline JniJavaBridge* bridge_ = nullptr;
  JavaBridge* before_;
  size_t output_before_ = 0;
  std::vector<AdState> results_;
  std::vector<std::thread::id> threads_;
};

TEST_F(JvmBridge, ResultsFromTheSdksOwnThreadArriveThroughTheMainQueue) {
  bridge_->call_static_void(kScript, "setReports", {std::string("2,1,3,7")});
  Sdk::showVideo(recorder());
  await_reports();
  EXPECT_EQ(calls_of("showVideo"), 1);
  EXPECT_TRUE(results_.empty()) << "a result ran on the SDK's thread instead of the game loop";
  EXPECT_EQ(queue_->drain(), 4u);
  // 7 is no AdState: dropped.
  EXPECT_EQ(results_, (std::vector<AdState>{AdState::SHOW, AdState::SUCC, AdState::CLOSE}));
  for (std::thread::id t : threads_) EXPECT_EQ(t, std::this_thread::get_id());
  EXPECT_EQ(bridge_->call_static_int(kScript, "lastCallbackBehaves", {}), 1)
      << "equals, hashCode and toString of the proxy must be answered in Java";
}

TEST_F(JvmBridge, EveryOperationReachesItsJavaMethod) {
  struct WithResult {
    void (*request)(Kivo::AdCallback);
    const char* method;
  } requests[] = {{Sdk::showVideo, "showVideo"},
                  {Sdk::showBanner, "showBanner"},
                  {Sdk::showInter, "showInter"},
                  {Sdk::showInterVideo, "showInterVideo"}};
  for (const WithResult& r : requests) {
    r.request({});
    EXPECT_EQ(calls_of(r.method), 1) << r.method;
  }
  struct Plain {
    void (*call)();
    const char* method;
  } plain[] = {{Sdk::hideBanner, "hideBanner"},
               {Sdk::hideInter, "hideInter"},
               {Sdk::showPrivacy, "showPrivacy"},
               {Sdk::showMoreGame, "jumpLeisureSubject"},
               {Sdk::clickBtnToAd, "clickBtnToAd"}};
  for (const Plain& p : plain) {
    p.call();
    EXPECT_EQ(calls_of(p.method), 1) << p.method;
  }
  await_reports();
  EXPECT_EQ(queue_->drain(), 0u) << "the SDK reported nothing";
}

TEST_F(JvmBridge, TheChannelDecidesWhetherAnInterstitialIsAskedFor) {
  const struct {
    int number;
    Channel channel;
  } cases[] = {{0, Channel::NO}, {1, Channel::MI}, {2, Channel::OPPO}, {7, Channel::NO}, {-1, Channel::NO}};
  for (const auto& c : cases) {
    bridge_->call_static_void(kScript, "setChannel", {c.number});
    EXPECT_EQ(Sdk::getChannel(), c.channel) << c.number;
  }
  bridge_->call_static_void(kScript, "setChannel", {2});
  Sdk::showInter(recorder());
  EXPECT_EQ(results_, std::vector<AdState>{AdState::SUCC});
  EXPECT_EQ(calls_of("showInter"), 0) << "no interstitial on OPPO";
}

TEST_F(JvmBridge, JavaExceptionsAreLoggedAndPlayGoesOn) {
  LogCapture log;
  bridge_->call_static_void(kScript, "setFailing", {std::string("showPrivacy")});
  Sdk::showPrivacy();
  EXPECT_EQ(log.warnings_containing("IllegalStateException: showPrivacy is not available"), 1);

  // A request that throws will never report: the caller hears ERROR instead of waiting for ever.
  bridge_->call_static_void(kScript, "setFailing", {std::string("showVideo")});
  Sdk::showVideo(recorder());
  EXPECT_EQ(results_, std::vector<AdState>{AdState::ERROR});

  bridge_->call_static_void(kScript, "setFailing", {std::string("getChannel")});
  EXPECT_EQ(Sdk::getChannel(), Channel::NO);

  // What is not there at all is refused the same way.
  EXPECT_FALSE(bridge_->call_static_void("com.kivo.NoSuchClass", "showVideo", {}));
  EXPECT_FALSE(bridge_->call_static_void(kSdk, "showVideo", {}));  // wrong signature
  EXPECT_EQ(log.warnings_containing("NoSuchClass"), 1);

  bridge_->call_static_void(kScript, "setFailing", {std::string()});
  bridge_->call_static_void(kScript, "setReports", {std::string("1")});
  results_.clear();
  Sdk::showVideo(recorder());
  await_reports();
  queue_->drain();
  EXPECT_EQ(results_, std::vector<AdState>{AdState::SUCC});
}

TEST_F(JvmBridge, AReleasedProxyHearsNothingMore) {
  int heard = 0;
  const ProxyHandle proxy = bridge_->create_proxy(Kivo::NativeCallback::kInterfaceName,
                                                  [&heard](std::string_view, int) { ++heard; });
  ASSERT_TRUE(proxy.valid());
  bridge_->call_static_void(kScript, "setReports", {std::string("1,3")});
  ASSERT_TRUE(bridge_->call_static_void(kSdk, "showVideo", {proxy}));
  await_reports();
  bridge_->release_proxy(proxy);
  queue_->drain();
  EXPECT_EQ(heard, 0);
  EXPECT_FALSE(bridge_->call_static_void(kSdk, "showVideo", {proxy})) << "a released proxy cannot be passed on";
}

TEST_F(JvmBridge, TenThousandCallsLeaveNoLocalReferenceBehind) {
  constexpr int kCalls = 10'000;
  for (int i = 0; i < kCalls / 4; ++i) {
    Sdk::showVideo({});
    Sdk::getChannel();
    Sdk::hideBanner();
    bridge_->call_static_void(kScript, "setFailing", {std::string("none — ünïcödé ✓")});
  }
  EXPECT_EQ(calls_of("getChannel"), kCalls / 4);
  // Calls from a thread the JVM did not start attach it and detach it again when it ends.
  std::thread worker([] {
    for (int i = 0; i < 100; ++i) Sdk::hideInter();
  });
  worker.join();
  EXPECT_EQ(calls_of("hideInter"), 100);
}

}  // namespace
}  // namespace hf::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string class_path = std::string("-Djava.class.path=") + HF_JVM_CLASS_PATH;
  JavaVMOption options[] = {
      {const_cast<char*>("-Xcheck:jni"), nullptr},
      {const_cast<char*>(class_path.c_str()), nullptr},
      {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&hf::test::capture_output)},
      // A small, quick JVM: the test makes calls, it does not need a JIT or a parallel GC.
      {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
      {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
      {const_cast<char*>("-XX:ActiveProcessorCount=2"), nullptr},
      {const_cast<char*>("-XX:-UsePerfData"), nullptr},
      {const_cast<char*>("-Xmx64m"), nullptr},
  };
  JavaVMInitArgs init{};
  init.version = JNI_VERSION_1_8;
  init.nOptions = static_cast<jint>(std::size(options));
  init.options = options;
  init.ignoreUnrecognized = JNI_FALSE;
  JNIEnv* env = nullptr;
  if (JNI_CreateJavaVM(&hf::test::g_vm, reinterpret_cast<void**>(&env), &init) != JNI_OK) {
    std::fprintf(stderr, "the JVM could not be started\n");
    return 1;
  }
  const int result = RUN_ALL_TESTS();
  hf::test::g_vm->DestroyJavaVM();
  return result;
}
