#pragma once
// A title picture drawn in the player's language: the picture for the stored language is put
// into the image each time the title is enabled.

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class tittle_Change_Sprite : public hf::Component {
 public:
  hf::Ref<hf::ui::Image> Tittle_Image;      ///< The title image.
  std::vector<std::string> tittle_Sprites;  ///< 7 sprites in the language table's order.

  static void reflect(hf::Reflect<tittle_Change_Sprite>& r);

 protected:
  void on_enabled() override;
};
