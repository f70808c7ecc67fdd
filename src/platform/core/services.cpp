/*
 * Holds the process's one table of service pointers, created on first use.
 */
#include "platform/core/services.h"

namespace hf {

Services& services() {
  static Services s;
  return s;
}

}  // namespace hf
