#include <string>

#include <benchmark/benchmark.h>

#include "platform/locale/arabic.h"
#include "platform/locale/date_time.h"

namespace {

// A long label as the mission descriptions have: words, a number and a Latin name, cut to
// the length under test on a code point boundary (each Arabic letter is two UTF-8 bytes).
std::string arabic_label(size_t code_points) {
  const std::string phrase = "اصطد الحيوانات المفترسة فقط في وادي الموت 12 مع Huntfall ";
  std::string text;
  size_t count = 0;
  for (size_t i = 0;; i = (i + 1) % phrase.size()) {
    const bool starts_code_point = (static_cast<unsigned char>(phrase[i]) & 0xC0) != 0x80;
    if (starts_code_point && count++ == code_points) break;
    text += phrase[i];
  }
  return text;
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
