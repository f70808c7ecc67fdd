/*
 * Polls one named key through the input service, answering false without a service so callers need
 * no check of their own.
 */
#include "play/back_key.h"

#include "platform/core/services.h"
#include "platform/input/input.h"

namespace back_key {

bool held() {
  const hf::Input* input = hf::services().input;
  return input != nullptr && input->key(kName);
}

bool pressed() {
  const hf::Input* input = hf::services().input;
  return input != nullptr && input->key_down(kName);
}

}  // namespace back_key
