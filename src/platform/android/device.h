#pragma once
// What the game asks of the device and what the device tells it, beyond input: the screen
// orientations the picture may take, and the safe area of a screen with a notch or rounded
// corners. On Android both go through SDL and the game's activity (over the Java bridge); on a
// desktop the orientation is only a hint SDL ignores and there is no unsafe area.

#include <cstdint>

namespace hf {

/// The orientations the game allows. Every screen is laid out for landscape, so neither lets
/// the picture turn to portrait.
enum class OrientationRequest : int32_t {
  kLandscape = 0,     ///< One fixed landscape orientation, as the app starts.
  kAutoRotation = 1,  ///< Either landscape orientation, following how the device is held.
};

/// The value of SDL_HINT_ORIENTATIONS for `request`.
const char* orientation_hint(OrientationRequest request);

/// Asks SDL for `request`: its orientation hint, which SDL reads when it makes the window, and
/// on Android, where the window may exist already, SDL's activity applies it at once.
void request_orientation(OrientationRequest request);

/// Pixels at each edge of the screen that something covers (a camera notch, rounded corners).
struct DeviceInsets {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const DeviceInsets&, const DeviceInsets&) = default;
};

/// The game's activity, which reports the insets Android gives its window.
inline constexpr const char* kActivityClass = "org.huntfall.game.HuntfallActivity";
/// No edge of a phone is covered further than this share of the screen's shorter side; an
/// answer beyond it is garbage and is ignored.
inline constexpr float kMaxInsetShare = 0.25f;

/// The safe-area insets the device reports for a screen of `width` x `height` pixels: none
/// off Android, and none for an edge whose answer is missing, negative or beyond kMaxInsetShare.
DeviceInsets device_safe_insets(int width, int height);

/// On Android: makes the JNI bridge over the app's Java VM and activity and installs it as the
/// process's Java bridge, once. Elsewhere it does nothing.
void install_device_java_bridge();

}  // namespace hf
