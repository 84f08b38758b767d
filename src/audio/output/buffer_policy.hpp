#pragma once

#include <cstddef>
#include <cstdint>

namespace sonitap::audio {

// How much an output buffers ahead of the sound server. It starts small for low latency and
// grows one step after an underrun that could be heard (sound was in the data that ran
// short) and that the machine caused (the output's thread got the processor too late); an
// underrun in silence costs nothing, and one that follows our own render step running past
// its time is counted but grows nothing, since more buffering would only hide a mixing
// fault while every extra step costs each later sound its length. Past a soft cap it grows
// only when audible underruns repeat there, and after a quiet spell without any it steps
// back down towards the start; a rest of the output at least that long returns it to the
// start. A step down that is answered by an audible underrun doubles the spell the next
// step down waits for (up to a longest one), so a machine that cannot hold the smaller
// buffer hears that fault ever more rarely; a step down that holds for a whole spell halves
// it again. Time is counted in frames. Not thread-safe: one output thread drives it.
class BufferPolicy {
 public:
  struct Options {
    std::size_t start = 256;     // frames buffered at first, and the floor
    std::size_t step = 128;      // one request of the server
    std::size_t soft_cap = 512;  // grown past only when audible underruns repeat
    std::size_t max = 1024;
    std::size_t quiet_frames = 441000;  // a spell this long without one steps down / ends a repeat
    std::size_t longest_quiet_frames = 441000 * 30;  // the spell after step downs kept failing
  };
  explicit BufferPolicy(Options options);

  std::size_t target() const { return target_; }
  // How long a quiet spell must last now before the next step down.
  std::size_t quiet_spell() const { return spell_; }
  std::size_t audible_underruns() const { return audible_; }
  // Audible underruns that followed a render step of ours that ran past its time.
  std::size_t render_underruns() const { return own_; }

  // The output rendered `frames` frames; `sounding` when any of them was audible, `overran`
  // when rendering them took longer (in processor time) than they last. True when the target
  // changed (stepped down after a quiet spell).
  bool rendered(std::size_t frames, bool sounding, bool overran = false);
  // The output rested in silence for as long as `frames` frames last. True when the target
  // changed.
  bool rested(std::size_t frames);
  // The server ran out of data. True when the target changed (grew).
  bool underrun();

 private:
  Options options_;
  std::size_t target_;
  std::size_t audible_ = 0;
  std::int64_t position_ = 0;      // frames rendered so far
  std::int64_t last_sound_ = 0;    // position after the last audible frame, if any
  bool sounded_ = false;
  std::int64_t last_audible_at_cap_ = 0;  // position of the last audible underrun at the soft cap or above
  bool had_audible_at_cap_ = false;
  std::int64_t settled_since_ = 0;  // last audible underrun or target change
  std::size_t spell_;               // the quiet spell the next step down waits for
  bool stepped_down_ = false;       // the target is on trial: it was lowered and has not yet held a spell
  std::size_t own_ = 0;
  std::int64_t last_overrun_ = 0;  // position after the last render step that overran
  bool overran_ = false;
};

// True when any sample of the block is loud enough to hear (above about -80 dBFS).
bool audible(const float* samples, std::size_t count);

}  // namespace sonitap::audio
