#include <benchmark/benchmark.h>

#include "audio/graph/buffer_source_node.hpp"
#include "audio/graph/sinc_table.hpp"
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

// The resampler alone: ten voices of a 0.6 s stereo sample at one playback rate (in
// thousandths), played once and started again when they end, or looping. The counter is
// the cost of one output frame of one voice.
void BM_PitchedVoices(benchmark::State& state) {
  constexpr int kVoices = 10;
  const float rate = static_cast<float>(state.range(0)) / 1000;
  const bool loop = state.range(1) != 0;
  init_sinc_table();
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> u(-1, 1);
  auto sample = AudioBuffer::silent(2, 26460, 44100);
  for (auto& ch : sample.channels)
    for (std::size_t i = 0; i < ch.size(); ++i)
      ch[i] = 0.2f * u(rng) + 0.3f * static_cast<float>(std::sin(i * 0.07));
  std::vector<std::unique_ptr<BufferSourceNode>> voices;
  for (int v = 0; v < kVoices; ++v) voices.push_back(std::make_unique<BufferSourceNode>());
  RenderInfo info;
  auto start = [&](BufferSourceNode& voice, int v) {
    voice.rearm(&sample, rate);
    voice.set_region(v * 0.05, INFINITY);  // voices at different places in the sample
    voice.set_loop(loop);
    voice.start(info.frame);
  };
  for (int v = 0; v < kVoices; ++v) start(*voices[v], v);
  for (auto _ : state) {
    for (int v = 0; v < kVoices; ++v) {
      if (voices[v]->state() == SourceNode::State::Ended) start(*voices[v], v);
      benchmark::DoNotOptimize(voices[v]->pull(info).data[0][0]);
    }
    ++info.quantum;
    info.frame += kQuantum;
    info.time = double(info.frame) / info.sample_rate;
  }
  state.counters["per_voice_frame"] = benchmark::Counter(kVoices * kQuantum,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PitchedVoices)
    ->ArgNames({"rate_permille", "loop"})
    ->Args({970, 0})
    ->Args({1030, 0})
    ->Args({1500, 0})
    ->Args({970, 1})
    ->Args({1030, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sonitap::audio

BENCHMARK_MAIN();
