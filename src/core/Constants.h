#pragma once
// The settings component: sound, music and look sensitivity, read and written straight through
// to the preference store (nothing is cached), plus two process-wide flags of the store screens.
// The first instance survives scene loads; a later copy destroys its own object.

#include <cstdint>

#include "platform/core/engine.h"

class Constants : public hf::Component {
 public:
  static inline hf::Ref<Constants> _instance;
  /// The last store purchase attempt paid its price (the result pop-up picks its buttons by it).
  static inline bool isValidPurchase = false;
  /// The store's purchase-result dialogue is up; the top bar ignores its buttons meanwhile.
  static inline bool isDialougeScreen = false;

  /// Stores "SoundValue" (values of 2 and above store 1, off), then plays the click.
  void _Set_Sound_Status(int32_t soundValue);
  bool _Get_Sound_Status() const;  ///< On when "SoundValue" is 0 or absent.
  /// Stores "MusicValue" likewise, then stops (non-zero) or starts (0) the background music.
  void _Set_Music_Status(int32_t musicValue);
  bool _Get_Music_Status() const;
  void _Set_Sensitivity_Bar(float value);
  float _Get_Sensitivity_Bar() const;  ///< "Rotation_Sensitivity", absent = 0.5.

  static void reflect(hf::Reflect<Constants>& r);

 protected:
  void on_created() override;
};
