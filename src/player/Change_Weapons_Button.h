#pragma once
// A carousel of weapon buttons of which exactly one shows, stepped with Next and Back, and the
// registration marker of the level's weapon handling.
//
// With the kit's weapons given (ref_weapons, button i for weapon position i) the carousel also
// keeps to them: it turns to the weapon taken in hand however it was taken, and the button of
// a weapon the player does not carry is greyed out, so a tap never asks for one the store has
// not sold.

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"

namespace hf {
class FpsWeapons;
}

class Change_Weapons_Button : public hf::Component {
 public:
  std::vector<hf::ObjectRef> weapons_Buttons;  ///< The buttons, one shown at a time.
  int32_t btn_index = 0;                       ///< The one shown. [Limit: 0..buttons-1]
  hf::Ref<hf::FpsWeapons> ref_weapons;         ///< Optional: the weapons the buttons stand for.

  void Next_button();
  void Back_button();

  static void reflect(hf::Reflect<Change_Weapons_Button>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;

 private:
  void show(int32_t index, bool shown);
  int32_t followed_ = -1;  ///< The weapon in hand the carousel last turned to.
};

class WeaponsHandler : public hf::Component {
 public:
  static void reflect(hf::Reflect<WeaponsHandler>&) {}

 protected:
  void on_created() override;
};
