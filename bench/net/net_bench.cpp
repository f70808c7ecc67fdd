#include <benchmark/benchmark.h>

#include <optional>
#include <thread>

#include "platform/net/http.h"
#include "platform/net/picture.h"
#include "platform/net/test_pictures.h"
#include "platform/net/test_server.h"

namespace {

std::vector<std::uint8_t> gradient(int side) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
  return rgba;
}

// Decoding runs on the worker thread; this says how long it holds up other transfers.
void BM_DecodePng(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto png = hf::test::encode_png(side, side, gradient(side));
  for (auto _ : state) benchmark::DoNotOptimize(hf::decode_picture(png));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(png.size()));
}
BENCHMARK(BM_DecodePng)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_DecodeJpeg(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const auto jpg = hf::test::encode_jpeg(side, side, gradient(side));
  for (auto _ : state) benchmark::DoNotOptimize(hf::decode_picture(jpg));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(jpg.size()));
}
BENCHMARK(BM_DecodeJpeg)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Request to callback on loopback: the worker's own overhead, with no network in the way.
void BM_TextRoundTrip(benchmark::State& state) {
  hf::test::TestServer server;
  // httplib writes headers and body separately; on a kept-alive connection Nagle and delayed
  // ACKs then add ~40 ms per answer, which would measure the test server, not the client.
  server.routes().set_keep_alive_max_count(1);
  server.routes().Get("/gamecount.txt", [](const auto&, auto& res) { res.set_content("3\n", "text/plain"); });
  hf::MainQueue queue;
  hf::Http http({}, queue);
  const std::string url = server.url("/gamecount.txt");
  for (auto _ : state) {
    bool done = false;
    http.get_text(url, [&](hf::HttpText r) { done = r.ok(); });
    while (!done) {
      queue.drain();
      std::this_thread::yield();
    }
  }
}
BENCHMARK(BM_TextRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
