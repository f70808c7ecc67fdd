// A --script file as the game reads it, before anything plays.
#include "app/script_runner.h"
#include "fuzz_support.h"

HF_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)hf::app::parse_script(hf::fuzz::text(data, size), "fuzz.script");
  return 0;
}
