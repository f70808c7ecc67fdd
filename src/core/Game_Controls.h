#pragma once
// The input hub: the two input components of the on-screen shooter controls register here, and
// the buttons and the shooter kit set and clear the input component's press flags through it.

#include "core/Singleton.h"

class InputControl;
class UI_Controller;

class Game_Controls : public Singleton<Game_Controls> {
 public:
  hf::Ref<InputControl> ref_input_Controller;
  hf::Ref<UI_Controller> ref_UI_Controller;
};
