#pragma once
// Gives a model one of several looks at random when it first runs, so a herd of the same
// animal does not look cloned. The look goes to the animated model (the "skinned" renderer: a
// posed animal or character) on its object, or else the first one below it.

#include <string>
#include <vector>

#include "platform/core/engine.h"

class change_Material : public hf::Component {
 public:
  std::vector<std::string> ref_matType;  ///< Material names (material.h) to choose from, each equally likely.
  /// The material picked, -1 before the first run or when there was nothing to pick.
  int32_t picked() const { return picked_; }

  static void reflect(hf::Reflect<change_Material>& r);

 protected:
  void on_first_run() override;

 private:
  int32_t picked_ = -1;
};
