#include <benchmark/benchmark.h>

#include "audio/output/null_output.hpp"
#include "bench_graph.hpp"

namespace sonitap::audio {
namespace {

// Cost of one 128-frame step (2.9 ms of sound at 44.1 kHz: the real-time budget) with N
// voices sounding at once.
void BM_RenderStep(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const float wet = state.range(1) ? 0.5f : 0.0f;
  auto out = std::make_unique<NullOutput>();
  NullOutput* output = out.get();
  HostAudioEngine e(std::move(out));
  e.resume();
  bench::build_page_graph(e, wet);
  std::mt19937 rng(2);
  std::uint32_t id = 100;
  auto long_sample = std::make_shared<AudioBuffer>(AudioBuffer::silent(2, 44100 * 60, 44100));
  e.add_buffer(2, long_sample);  // voices that last the whole run
  for (int v = 0; v < voices; ++v) bench::press(e, id, rng);
  output->pull(1024);
  for (auto _ : state) benchmark::DoNotOptimize(output->pull(128));
}
BENCHMARK(BM_RenderStep)
    ->ArgNames({"voices", "reverb"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({50, 1})
    ->Unit(benchmark::kMicrosecond);

// Typing at 20 presses per second with the reverb on: a new 0.6 s voice every 17 steps,
// the page's messages and the clean-up included.
void BM_TypingTwentyPerSecond(benchmark::State& state) {
  auto out = std::make_unique<NullOutput>();
  NullOutput* output = out.get();
  HostAudioEngine e(std::move(out));
  e.resume();
  bench::build_page_graph(e, 0.5f);
  std::mt19937 rng(3);
  std::uint32_t id = 100;
  int step = 0;
  for (auto _ : state) {
    if (step++ % 17 == 0) bench::press(e, id, rng);
    benchmark::DoNotOptimize(output->pull(128));
  }
  state.counters["live_nodes"] = static_cast<double>(e.graph().live_nodes());
}
BENCHMARK(BM_TypingTwentyPerSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sonitap::audio

BENCHMARK_MAIN();
