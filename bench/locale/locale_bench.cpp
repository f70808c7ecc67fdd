#include <string>

#include <benchmark/benchmark.h>

#include "platform/locale/arabic.h"
#include "platform/locale/date_time.h"

#include "../common/arabic_label.h"

namespace {

// A long label as the mission descriptions have: words, a number and a Latin name.
std::string arabic_label(size_t code_points) {
  return hf::bench::arabic_label("اصطد الحيوانات المفترسة فقط في وادي الموت 12 مع Huntfall ", code_points);
}

void BM_ArabicDisplayForm(benchmark::State& state) {
  const std::string label = arabic_label(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(hf::arabic_display_form(label));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArabicDisplayForm)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_StorageTextRoundTrip(benchmark::State& state) {
  const hf::LocalDateTime when = *hf::LocalDateTime::from_fields(2026, 12, 22, 10, 0, 0, 400);
  for (auto _ : state) {
    benchmark::DoNotOptimize(hf::LocalDateTime::parse_storage_text(when.to_storage_text()));
  }
}
BENCHMARK(BM_StorageTextRoundTrip)->Unit(benchmark::kMicrosecond);

// The formatter is cached per thread and culture, so this is the steady cost of showing a
// date, not the one-off cost of building ICU's pattern tables.
void BM_CultureTextRoundTrip(benchmark::State& state) {
  const hf::LocalDateTime when = *hf::LocalDateTime::from_fields(2026, 12, 22, 10, 0, 0, 400);
  for (auto _ : state) {
    benchmark::DoNotOptimize(hf::LocalDateTime::parse(when.to_text("en_US"), "en_US"));
  }
}
BENCHMARK(BM_CultureTextRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
