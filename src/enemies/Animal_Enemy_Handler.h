#pragma once
// Sends its object's navigation agent to Enemy_Destination every frame while
// isEnemy_Near_to_Player is set. The flag starts cleared and nothing in the game raises it;
// a scene binding may, through Set_Enemy_Near.

#include "platform/core/engine.h"

class Animal_Enemy_Handler : public hf::Component {
 public:
  bool isEnemy_Near_to_Player = false;
  hf::ObjectRef Enemy_Destination;

  void Set_Enemy_Near(bool near) { isEnemy_Near_to_Player = near; }

  static void reflect(hf::Reflect<Animal_Enemy_Handler>& r);

 protected:
  void on_first_run() override { isEnemy_Near_to_Player = false; }
  void on_frame() override;
};
