#include "play/back_key.h"

#include "platform/core/services.h"
#include "platform/input/input.h"

namespace Back_Key {

bool held() {
  const hf::Input* input = hf::services().input;
  return input != nullptr && input->key(kName);
}

bool pressed() {
  const hf::Input* input = hf::services().input;
  return input != nullptr && input->key_down(kName);
}

}  // namespace Back_Key
