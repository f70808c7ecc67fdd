#pragma once
// The free-currency packs, screen 4. Packs are not sold: each is earned by watching a rewarded
// video, and the pack's gold is paid half a second after the advertising SDK reports success.
// When no video can be had (always, off a phone) a short message says so instead of nothing.

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class InApp_Purchases : public hf::Component {
 public:
  /// Text name of every pack's reward wording ("watch a video for a reward").
  static constexpr const char* kRewardText = "watch_video_reward";
  /// From the video's success to the gold, game time.
  static constexpr float kGrantDelay = 0.5f;
  /// How long the no-video message stays up: long enough to read a short sentence twice.
  static constexpr float kMessageSeconds = 2.5f;

  /// One pack on screen; row i shows the inventory's pack i.
  struct ref_IAP_Meta {
    hf::Ref<hf::ui::Text> Product_Price;     ///< Receives the reward text.
    hf::Ref<hf::ui::Text> Product_Quantity;  ///< Receives the pack's gold.
    static void reflect(hf::Reflect<ref_IAP_Meta>& r);
  };

  std::vector<ref_IAP_Meta> ref_IAP_Data;
  /// Shown for kMessageSeconds when a video cannot be had; its Text (or its first child's) says why.
  hf::ObjectRef unavailable_message;

  /// Fills the labels (each time the panel is shown).
  void SetDefaultValues();
  /// A tap on pack `Product_Id`: asks for a rewarded video.
  void ItemClicked(int32_t Product_Id);
  /// Pays pack `Product_Id` 0.5 s from now (started by a successful video).
  void ItemClick(int32_t Product_Id);

  static void reflect(hf::Reflect<InApp_Purchases>& r);

 protected:
  void on_enabled() override;

 private:
  hf::Routine grant(int32_t product_id);
  void video_unavailable();
  hf::Routine hide_message(int32_t serial);

  int32_t message_serial_ = 0;  ///< Counts showings, so only the last one's timer hides it.
};
