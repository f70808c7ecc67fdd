#pragma once
// The minimal button base of two in-game panels: a click plays the button sound and, 0.1 s
// later, does nothing more. PausePanel and GameOverPanel derive from it and add nothing.

#include <string>

#include "platform/core/engine.h"

class BaseUI : public hf::Component {
 public:
  void ButtonClicked(std::string name);

  static void reflect(hf::Reflect<BaseUI>& r);

 protected:
  hf::Routine butttonClick(std::string name);
};

class PausePanel : public BaseUI {
 public:
  static void reflect(hf::Reflect<PausePanel>& r) { r.inherit<BaseUI>(); }
};

class GameOverPanel : public BaseUI {
 public:
  static void reflect(hf::Reflect<GameOverPanel>& r) { r.inherit<BaseUI>(); }
};
