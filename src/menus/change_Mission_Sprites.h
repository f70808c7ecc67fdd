#pragma once
// The mission picture carousel: one picture shown at a time, Next and Back wrapping round.

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"

class change_Mission_Sprites : public hf::Component {
 public:
  std::vector<hf::ObjectRef> mission_Sprites;  ///< One picture each.
  int32_t btn_index = 0;                       ///< The picture shown.

  void Next_button();
  void Back_button();

  static void reflect(hf::Reflect<change_Mission_Sprites>& r);

 protected:
  void on_first_run() override;

 private:
  void show(int32_t index, bool shown);
};
