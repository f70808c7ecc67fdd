// A text table (assets/locales/*.json) as the localisation kit reads it.
#include "fuzz_support.h"
#include "platform/kits/localisation/localisation.h"

HF_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const hf::LanguageDataResult r = hf::parse_language_data(hf::fuzz::text(data, size), "xx", "fuzz.json");
  if (r.ok()) {
    for (const auto& [key, value] : r->texts()) (void)r->find(key);
  }
  return 0;
}
