// What the game asks of a phone and what the phone tells it: the orientation, through SDL and
// its activity, and the safe-area insets the game's activity reports.

#include "platform/android/device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/android/fake_java_bridge.h"
#include "platform/mainqueue/main_queue.h"
#include "support/log_capture.h"

namespace hf {
namespace {

class Device : public ::testing::Test {
 protected:
  Device() : before_(set_java_bridge(&fake_)) {}
  ~Device() override {
    set_java_bridge(before_);
    SDL_ResetHint(SDL_HINT_ORIENTATIONS);
  }

  MainQueue queue_;
  FakeJavaBridge fake_{queue_};
  JavaBridge* before_;
};

TEST_F(Device, OrientationGoesToSdlAndOnAPhoneToItsActivityAtOnce) {
  const struct {
    OrientationRequest request;
    const char* hint;
  } cases[] = {{OrientationRequest::kLandscape, "LandscapeLeft"},
               {OrientationRequest::kAutoRotation, "LandscapeLeft LandscapeRight"}};
  for (const auto& c : cases) {
    fake_.clear_calls();
    request_orientation(c.request);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), c.hint);
    const std::vector<JavaCall> calls = fake_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].class_name, "org.libsdl.app.SDLActivity");
    EXPECT_EQ(calls[0].method, "setOrientation");
    // No window in a test: SDL's activity takes its size from the hint alone then.
    EXPECT_EQ(calls[0].args, (JavaArgs{0, 0, false, std::string(c.hint)}));
  }

  fake_.set_running_on_android(false);
  fake_.clear_calls();
  request_orientation(OrientationRequest::kAutoRotation);
  EXPECT_TRUE(fake_.calls().empty()) << "a desktop has no activity";
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "LandscapeLeft LandscapeRight");
}

TEST_F(Device, SafeInsetsComeFromTheActivityAndGarbageCoversNothing) {
  test::LogCapture log;
  fake_.script_int(kActivityClass, "safeInsetLeft", 132);
  fake_.script_int(kActivityClass, "safeInsetTop", 0);
  fake_.script_int(kActivityClass, "safeInsetRight", -4);       // nonsense
  fake_.script_int(kActivityClass, "safeInsetBottom", 100000);  // more than a phone has
  EXPECT_EQ(device_safe_insets(2400, 1080), (DeviceInsets{132, 0, 0, 0}));
  EXPECT_EQ(log.warnings_containing("safeInsetRight answered -4"), 1);
  EXPECT_EQ(log.warnings_containing("safeInsetBottom answered 100000"), 1);

  // An activity without the methods (an older APK) answers nothing: nothing is covered.
  FakeJavaBridge bare(queue_);
  set_java_bridge(&bare);
  EXPECT_EQ(device_safe_insets(2400, 1080), DeviceInsets{});
  bare.set_running_on_android(false);
  EXPECT_EQ(device_safe_insets(2400, 1080), DeviceInsets{});
  EXPECT_TRUE(bare.calls().size() == 4u) << "off Android the activity is not asked";
  set_java_bridge(&fake_);
}

}  // namespace
}  // namespace hf
