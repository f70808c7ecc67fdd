// The loudness curves and the pan law every backend shares.

#include "platform/audio/spatial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hf {
namespace {

// With a minimum of 8 and a maximum of 200, both curves give 1 up to the first and 0 from the
// second onwards, ends included.
TEST(DistanceGain, FullNearSilentFarAndFallingInBetween) {
  for (Rolloff r : {Rolloff::kLogarithmic, Rolloff::kLinear}) {
    SCOPED_TRACE(static_cast<int>(r));
    EXPECT_FLOAT_EQ(distance_gain(0.0f, 8.0f, 200.0f, r), 1.0f);
    EXPECT_FLOAT_EQ(distance_gain(8.0f, 8.0f, 200.0f, r), 1.0f);
    EXPECT_FLOAT_EQ(distance_gain(200.0f, 8.0f, 200.0f, r), 0.0f);
    EXPECT_FLOAT_EQ(distance_gain(5000.0f, 8.0f, 200.0f, r), 0.0f);
    float last = 1.0f;
    // Samples 9, 16, 23 and so on up to 198. The strict comparison starts from 1, so the gain must
    // already drop just past the minimum.
    for (float d = 9.0f; d < 200.0f; d += 7.0f) {
      const float g = distance_gain(d, 8.0f, 200.0f, r);
      EXPECT_LT(g, last) << d << " m";
      EXPECT_GT(g, 0.0f) << d << " m";
      last = g;
    }
    // An unusable distance is heard as silence, not at full volume.
    EXPECT_FLOAT_EQ(distance_gain(std::numeric_limits<float>::quiet_NaN(), 8.0f, 200.0f, r), 0.0f);
  }
  // Outdoors a sound halves (-6 dB) with each doubling of distance: the logarithmic curve keeps
  // close to that until it eases out towards its maximum.
  EXPECT_NEAR(distance_gain(16.0f, 8.0f, 2000.0f, Rolloff::kLogarithmic), 0.5f, 0.01f);
  // 104 lies midway between 8 and 200: (200 - 104) / (200 - 8) = 0.5.
  EXPECT_NEAR(distance_gain(104.0f, 8.0f, 200.0f, Rolloff::kLinear), 0.5f, 1e-5f);
}

TEST(DistanceGain, DistancesOutOfOrderStillFade) {
  EXPECT_FLOAT_EQ(distance_gain(10.0f, 10.0f, 3.0f, Rolloff::kLinear), 1.0f);
  // A maximum below the minimum is replaced by a fade one unit long, from 10 to 11, so 10.5 gives
  // one half.
  EXPECT_NEAR(distance_gain(10.5f, 10.0f, 3.0f, Rolloff::kLinear), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(distance_gain(11.0f, 10.0f, 3.0f, Rolloff::kLinear), 0.0f);
  // With both limits at 0 the result must still be a number, here full gain.
  EXPECT_FLOAT_EQ(distance_gain(0.0f, 0.0f, 0.0f, Rolloff::kLogarithmic), 1.0f);
}

TEST(StereoGains, TheNearEarStaysFullAndTheFarOneFalls) {
  struct Case {
    float pan, left, right;
  };
  // The centre keeps both ears at full gain. Half pan takes half of kPanDepth off the far ear, 7.0
  // acts like 1.0, and NaN acts like the centre.
  const Case cases[] = {
      {0.0f, 1.0f, 1.0f},
      {1.0f, 1.0f - kPanDepth, 1.0f},
      {-1.0f, 1.0f, 1.0f - kPanDepth},
      {0.5f, 1.0f - kPanDepth * 0.5f, 1.0f},
      {7.0f, 1.0f - kPanDepth, 1.0f},
      {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    const StereoGains g = stereo_gains(c.pan);
    EXPECT_FLOAT_EQ(g.left, c.left) << c.pan;
    EXPECT_FLOAT_EQ(g.right, c.right) << c.pan;
  }
}

}  // namespace
}  // namespace hf
