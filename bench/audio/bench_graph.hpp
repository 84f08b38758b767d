#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "audio/graph/host_audio_engine.hpp"

namespace sonitap::audio::bench {

// The sound engine's graph: master -> dry -> out and master -> reverb -> wet -> out, with a
// 1.5 s noise response like the one the page generates, and one 0.6 s key sample (as long
// as the longest sample of the sound library, so typing keeps the most voices sounding).
inline void build_page_graph(HostAudioEngine& e, float wet) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(0, 1);
  auto ir = std::make_shared<AudioBuffer>(AudioBuffer::silent(2, 66150, 44100));
  for (auto& ch : ir->channels)
    for (std::size_t i = 0; i < ch.size(); ++i) ch[i] = (2 * u(rng) - 1) * static_cast<float>(std::pow(1 - i / 66150.0, 3.5));
  e.add_buffer(1, ir);
  auto sample = std::make_shared<AudioBuffer>(AudioBuffer::silent(2, 26460, 44100));
  for (auto& ch : sample->channels)
    for (std::size_t i = 0; i < ch.size(); ++i)
      ch[i] = 0.3f * static_cast<float>(std::sin(i * 0.07) * std::exp(-double(i) / 3000));
  e.add_buffer(2, sample);
  e.create(10, NodeKind::Gain);
  e.create(11, NodeKind::Gain);
  e.create(12, NodeKind::Convolver);
  e.create(13, NodeKind::Gain);
  e.set_buffer(12, 1);
  e.automate(11, ParamId::Gain, AutomationType::SetValue, 1.0f - 0.5f * wet, 0);
  e.automate(13, ParamId::Gain, AutomationType::SetValue, wet, 0);
  e.connect(10, 11);
  e.connect(11, HostAudioEngine::kDestination);
  e.connect(10, 12);
  e.connect(12, 13);
  e.connect(13, HostAudioEngine::kDestination);
  e.commit();
}

// One key press as the page sends it: a source at a jittered rate through its own panner.
inline void press(HostAudioEngine& e, std::uint32_t& next_id, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(0, 1);
  const std::uint32_t src = next_id++, pan = next_id++;
  e.create(src, NodeKind::BufferSource);
  e.set_buffer(src, 2);
  e.automate(src, ParamId::PlaybackRate, AutomationType::SetValue, 0.95f + 0.1f * u(rng), 0);
  e.create(pan, NodeKind::Panner);
  e.automate(pan, ParamId::Pan, AutomationType::SetValue, 2 * u(rng) - 1, 0);
  e.connect(src, pan);
  e.connect(pan, 10);
  e.start(src, 0, 0, INFINITY);
  e.release(src);
  e.release(pan);
  e.commit();
}

}  // namespace sonitap::audio::bench
