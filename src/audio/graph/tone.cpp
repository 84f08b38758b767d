#include "audio/graph/tone.hpp"

#include <cmath>
#include <vector>

#include "audio/graph/gain_node.hpp"
#include "audio/graph/graph.hpp"
#include "audio/graph/oscillator_node.hpp"

namespace sonitap::audio {

AudioBuffer render_tone(Waveform waveform, float frequency, float peak, double seconds, double sample_rate) {
  const auto frames = static_cast<std::size_t>(std::ceil(seconds * sample_rate));
  Graph graph(sample_rate);
  auto* oscillator = new OscillatorNode;
  auto* envelope = new GainNode;
  auto* batch = new CommandBatch;
  auto add = [batch](Command::Op op, Node* node) -> Command& {
    Command c{};
    c.op = op;
    c.node = node;
    batch->commands.push_back(c);
    return batch->commands.back();
  };
  auto edge = [](Node* from, Node* to) {
    auto* e = new Edge;
    e->from = from;
    e->to = to;
    return e;
  };
  auto automate = [&](Node* node, ParamId param, AutomationType type, float value, double time) {
    Command& c = add(Command::Op::Automate, node);
    c.param = param;
    c.automation = type;
    c.value = value;
    c.time = time;
  };
  add(Command::Op::AddNode, oscillator);
  add(Command::Op::AddNode, envelope);
  add(Command::Op::Connect, oscillator).edge = edge(oscillator, envelope);
  add(Command::Op::Connect, envelope).edge = edge(envelope, graph.destination());
  add(Command::Op::SetWaveform, oscillator).waveform = waveform;
  automate(oscillator, ParamId::Frequency, AutomationType::SetValue, frequency, 0);
  automate(envelope, ParamId::Gain, AutomationType::SetValue, peak, 0);
  automate(envelope, ParamId::Gain, AutomationType::ExponentialRamp, 0.001f, seconds);
  add(Command::Op::Start, oscillator).time = 0;
  add(Command::Op::Stop, oscillator).time = seconds;
  graph.submit(batch);

  std::vector<float> stereo(2 * frames);
  graph.render(stereo.data(), frames);
  AudioBuffer tone = AudioBuffer::silent(1, frames, sample_rate);
  for (std::size_t i = 0; i < frames; ++i) tone.channels[0][i] = stereo[2 * i];
  return tone;
}

}  // namespace sonitap::audio
