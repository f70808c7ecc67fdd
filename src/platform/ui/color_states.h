#pragma once
// The look of a state that game code gives as a colour. The selection rows colour a tile white
// when it is open, black when locked and grey when chosen; a black tile says "locked" but hides
// what is locked. ColorStates reads the colour of its image after the frame's game code has run
// and, for the state that colour names, draws the image in the state's own colour and shows
// the state's objects (a padlock over the picture, a frame round the chosen tile). The image's
// colour stays what the game set, so the game and its tests read back the state they wrote.

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace hf::ui {

class ColorStates : public Component {
 public:
  struct State {
    glm::vec4 color{1.0f};        ///< The colour game code sets for this state. [Limit: 0..1 each]
    glm::vec4 shown_color{1.0f};  ///< What the image is drawn in meanwhile. [Limit: 0..1 each]
    std::vector<ObjectRef> show;  ///< Shown in this state, hidden in the others.
    static void reflect(Reflect<State>& r);
  };

  Ref<Image> image;            ///< The image whose colour is read; unset: the one on this object.
  std::vector<State> states;   ///< The first whose colour matches wins; no match draws the colour as set.

  /// Applies the state of the image's colour now (it runs on its own after every frame).
  void apply();

  static void reflect(Reflect<ColorStates>& r);

 protected:
  void on_enabled() override { apply(); }
  void on_late_frame() override { apply(); }
  void on_disabled() override;

 private:
  Image* target();
};

}  // namespace hf::ui
