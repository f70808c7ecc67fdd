// The promotion server's three answers as the cross-promotion component takes them: the game
// count, the store link (opened only when it is a web or store link, whole), and the picture.
#include <fuzzer/FuzzedDataProvider.h>

#include "ads/WebTextFileChecker.h"
#include "fuzz_support.h"
#include "platform/net/open_url.h"
#include "platform/net/picture.h"

namespace {

WebTextFileChecker& checker() {
  static WebTextFileChecker* made = [] {
    // Never destroyed: the engine's handle table is a static that may go first at exit.
    static hf::Engine* engine = new hf::Engine(hf::Engine::Config{});
    hf::TypeRegistry::global().add<WebTextFileChecker>("WebTextFileChecker");
    // Nothing is started: a link that reaches the system must be one the component allows.
    hf::set_url_handler([](const std::string& url) {
      if (url.find('\0') != std::string::npos || !hf::is_openable_store_link(url)) __builtin_trap();
      return true;
    });
    return engine->create_object("Promo")->add_component<WebTextFileChecker>();
  }();
  return *made;
}

}  // namespace

HF_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider answers(data, size);
  const std::optional<int32_t> count = WebTextFileChecker::parse_game_count(answers.ConsumeRandomLengthString(64));
  if (count && (*count < 0 || *count > WebTextFileChecker::kMaxPromotedGames)) __builtin_trap();
  checker().GoToLink(answers.ConsumeRandomLengthString(512));
  checker().OpenRealLink();
  const std::vector<uint8_t> picture = answers.ConsumeRemainingBytes<uint8_t>();
  (void)hf::decode_picture(picture);
  return 0;
}
