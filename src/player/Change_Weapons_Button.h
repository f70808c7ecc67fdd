#pragma once
// A carousel of weapon buttons of which exactly one shows, stepped with Next and Back, and the
// registration marker of the level's weapon handling.

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"

class Change_Weapons_Button : public hf::Component {
 public:
  std::vector<hf::ObjectRef> weapons_Buttons;  ///< The buttons, one shown at a time.
  int32_t btn_index = 0;                       ///< The one shown. [Limit: 0..buttons-1]

  void Next_button();
  void Back_button();

  static void reflect(hf::Reflect<Change_Weapons_Button>& r);

 protected:
  void on_first_run() override;

 private:
  void show(int32_t index, bool shown);
};

class WeaponsHandler : public hf::Component {
 public:
  static void reflect(hf::Reflect<WeaponsHandler>&) {}

 protected:
  void on_created() override;
};
