#pragma once

#include <cstdint>
#include <vector>

#include "audio/audio_buffer.hpp"
#include "audio/graph/fft_convolver.hpp"
#include "audio/lockfree_stack.hpp"
#include "audio/graph/node.hpp"
#include "audio/graph/param.hpp"
#include "audio/graph/wavetable.hpp"

namespace sonitap::audio {

// One change to the render graph, prepared on the control side (every object it carries is
// already allocated) and applied by the render thread at the start of a step. Times are
// relative to that step's start, so a batch keeps its inner timing however late it lands.
struct Command {
  enum class Op : std::uint8_t {
    AddNode,        // node
    Connect,        // edge (from, to filled in)
    Disconnect,     // node, other (null: every output)
    Automate,       // node, param, automation, value, time
    CancelParam,    // node, param, time
    SetBuffer,      // node, buffer
    SetRegion,      // node, offset, duration
    SetLoop,        // node, value (non-zero: loop)
    Start,          // node, time
    Stop,           // node, time
    SetWaveform,    // node, waveform
    SetConvolver,   // node, engine (may be null)
    Release,        // node: no one controls it any more; free it once it is quiet
  };
  Op op;
  ParamId param = ParamId::Gain;
  AutomationType automation = AutomationType::SetValue;
  Waveform waveform = Waveform::Sine;
  float value = 0;
  double time = 0;
  double offset = 0;
  double duration = 0;
  Node* node = nullptr;
  Node* other = nullptr;
  Edge* edge = nullptr;
  const AudioBuffer* buffer = nullptr;
  FftConvolver* engine = nullptr;
};

struct CommandBatch final : Handoff {
  std::vector<Command> commands;
};

}  // namespace sonitap::audio
