#pragma once
// The free-currency packs, screen 4. Packs are not sold: each is earned by watching a rewarded
// video, and the pack's gold is paid half a second after the advertising SDK reports success.

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class InApp_Purchases : public hf::Component {
 public:
  /// The reward wording of every pack, in every language ("watch a video for a reward").
  static constexpr const char* kRewardText = "看视频得奖励";
  /// From the video's success to the gold, game time.
  static constexpr float kGrantDelay = 0.5f;

  /// One pack on screen; row i shows the inventory's pack i.
  struct ref_IAP_Meta {
    hf::Ref<hf::ui::Text> Product_Price;     ///< Receives the reward text.
    hf::Ref<hf::ui::Text> Product_Quantity;  ///< Receives the pack's gold.
    static void reflect(hf::Reflect<ref_IAP_Meta>& r);
  };

  std::vector<ref_IAP_Meta> ref_IAP_Data;

  /// Fills the labels (each time the panel is shown).
  void SetDefaultValues();
  /// A tap on pack `Product_Id`: asks for a rewarded video.
  void ItemClicked(int32_t Product_Id);
  /// Pays pack `Product_Id` 0.5 s from now (started by a successful video).
  void ItemClick(int32_t Product_Id);

  static void reflect(hf::Reflect<InApp_Purchases>& r);

 protected:
  void on_enabled() override { SetDefaultValues(); }

 private:
  hf::Routine grant(int32_t product_id);
};
