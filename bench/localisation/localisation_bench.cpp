// The figures of the localised labels: a language change refreshing every label on screen,
// and one long Arabic label shaped through the label path (kit lookup + display form).

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/pref_keys.h"
#include "localisation/Text_Handler.h"
#include "localisation/UI_Theme.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/kits/localisation/localisation.h"
#include "platform/locale/arabic.h"
#include "platform/prefs/prefs.h"

#include "../common/arabic_label.h"

namespace {

std::filesystem::path locales() { return std::filesystem::path(HF_SOURCE_DIR) / "assets/locales"; }

// A menu's worth of labels on one canvas, all enabled and subscribed.
struct Screen {
  explicit Screen(int labels) : prefs(hf::Prefs::open_in_memory()), engine(hf::Engine::Config{}) {
    hf::services().prefs = &prefs;
    hf::Localisation::reset();
    hf::Localisation::set_folder(locales());
    engine.create_object("Theme")->add_component<UI_Theme>()->ref_Text_Font = {"Noto Sans"};
    hf::SceneObject* canvas = engine.create_object("Canvas");
    canvas->set_active(false);  // enabled all at once below, not one refresh-everything per label
    for (int i = 0; i < labels; ++i) {
      hf::SceneObject* o = engine.create_object("Label", canvas);
      o->add_component<hf::ui::Text>();
      o->add_component<Text_Handler>()->txt_Name = static_cast<Text_Handler::Text_Name>(i % Text_Handler::kTextNameCount);
    }
    canvas->set_active(true);
  }
  ~Screen() {
    engine.destroy(engine.find("Canvas"));
    hf::services() = hf::Services{};
    hf::Localisation::reset();
  }
  hf::Prefs prefs;
  hf::Engine engine;
};

// What Change_Lang does after the click: store the name and broadcast.
void BM_LanguageChangeRefresh(benchmark::State& state) {
  Screen screen(static_cast<int>(state.range(0)));
  const char* from = "English";
  const char* to = state.range(1) != 0 ? "Arabic" : "French";
  bool flip = false;
  for (auto _ : state) {
    screen.prefs.set_string(pref_keys::setlanguage, flip ? from : to);
    UI_Theme::ref_updateAllText();
    flip = !flip;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(std::string("English <-> ") + to);
  // A last change to the target language, to confirm the labels really showed it.
  screen.prefs.set_string(pref_keys::setlanguage, to);
  UI_Theme::ref_updateAllText();
  const auto* sample = screen.engine.find("Label")->get_component<hf::ui::Text>();
  if (sample->right_to_left != (state.range(1) != 0)) state.SkipWithError("labels did not switch language");
  state.counters["subscribed"] = static_cast<double>(UI_Theme::subscriber_count());
}
BENCHMARK(BM_LanguageChangeRefresh)->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMillisecond);

std::string arabic_label(size_t code_points) {
  return hf::bench::arabic_label("اصطد الحيوانات آكلة اللحوم فقط في وادي الموت 12 ", code_points);
}

void BM_ShapeArabicLabel(benchmark::State& state) {
  const std::string label = arabic_label(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(hf::display_text_for_language(label, "Arabic"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShapeArabicLabel)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
