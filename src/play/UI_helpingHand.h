#pragma once
// The bomb-defusing progress loader: while its panel (the parent of helping_Loader) is shown,
// the loader fills by loading_value every frame and its text shows the percentage; once full it
// resets and hides itself.

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class UI_helpingHand : public hf::Component {
 public:
  float loading_value = 0.01f;                ///< Fill added per frame (not per second). [Limit: >= 0]
  hf::Ref<hf::ui::Image> helpingHand;         ///< The hand picture.
  hf::Ref<hf::ui::Image> helping_Loader;      ///< The filling image; its parent object is the loader panel.
  hf::Ref<hf::ui::Text> ref_healing;          ///< "Bomb Defusing : N %".
  bool isFinished = false;                    ///< Holds a full loader (nothing in the game sets it).

  void show_helpingLoader();
  void reset_helpingLoader();

  static void reflect(hf::Reflect<UI_helpingHand>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;

 private:
  hf::SceneObject* panel() const;
};
