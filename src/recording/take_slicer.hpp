#pragma once

// Cuts a one-take recording of someone typing into per-key sounds. The listener says when
// each key went down and up; the sound itself starts a few milliseconds later (or, on some
// keyboards, a little earlier), so each event's onset is searched for near its time, the
// slice is trimmed where the sound sinks back under the room's noise, faded at both cuts,
// and loudness-matched across keys. A key pressed several times keeps its cleanest takes.
// Toolkit-free: samples in, sample positions and gains out.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace sonitap::recording {

// Mono samples at `rate` frames per second.
struct MonoAudio {
  std::vector<float> samples;
  double rate = 48000;
};

// Interleaved frames of `channels` channels, mixed down to one.
MonoAudio mix_down(std::span<const float> interleaved, int channels, double rate);

// A key or mouse button going down or up, in seconds from the recording's first frame.
struct TakeEvent {
  std::string key;  // web key code ("KeyA") or "MouseLeft" / "MouseRight"
  bool press = true;
  double time = 0;
};

// The room's level with nobody typing: what the detector and the trimming treat as silence.
struct NoiseFloor {
  float level = 1e-4f;  // the detector's envelope rarely goes above this in silence
};

// Measured from a stretch of the room's silence.
NoiseFloor measure_noise_floor(const MonoAudio& silence);

struct SliceSettings {
  double search_before = 0.020;  // s before the event where its sound may already start
  double search_after = 0.150;   // s after the event where its sound may still start
  double pre_roll = 0.001;       // s kept before the onset, faded in
  double fade_out = 0.004;       // s faded out before the cut
  double tail_hold = 0.015;      // s under the floor that end a sound
  double max_length = 0.400;     // s at most per slice
  std::size_t max_takes = 3;     // variants kept per key and direction
  double peak_limit = 0.89;      // the made pack's loudest sample
  double max_gain_db = 18;       // loudness matching lifts or lowers a slice at most this much
};

// One cut: frames [start, end) of the recording, `onset` the detected start of the sound.
struct Slice {
  std::size_t start = 0;
  std::size_t onset = 0;
  std::size_t end = 0;
  double score = 0;        // higher is cleaner
  bool crowded = false;    // cut short by the next sound
  bool clipped = false;    // the recording clipped inside it
};

// A key's takes, the cleanest first.
struct KeyTakes {
  std::string key;
  std::vector<Slice> presses;
  std::vector<Slice> releases;
};

// Every key heard, in the order of its first press. Auto-repeated presses of a held key,
// and releases of keys not seen going down, are passed over; an event with no sound near
// it gives no take.
std::vector<KeyTakes> slice_take(const MonoAudio& audio, std::span<const TakeEvent> events, const NoiseFloor& floor,
                                 const SliceSettings& settings = {});

// The slice as it plays: faded in over the pre-roll and out before the cut.
std::vector<float> render_slice(const MonoAudio& audio, const Slice& slice, const SliceSettings& settings = {});

// A cut sound, ready to play; its sound starts `onset` samples in.
struct CutSound {
  std::vector<float> samples;
  std::size_t onset = 0;
};

struct KeySounds {
  std::string key;
  std::vector<CutSound> presses;  // the cleanest first
  std::vector<CutSound> releases;
};

// Every kept take of `keys`, rendered from `audio`.
std::vector<KeySounds> cut_sounds(const MonoAudio& audio, const std::vector<KeyTakes>& keys,
                                  const SliceSettings& settings = {});

// Evens out the loudness across keys: every press to the presses' median, every release to
// the releases' (a release is quieter than a press by nature), each by at most
// max_gain_db; then one factor for all brings the loudest sample to peak_limit.
void match_loudness(std::vector<KeySounds>& keys, double rate, const SliceSettings& settings = {});

// The loudness the matching evens out: the mean power of the first 50 ms, in dB.
double slice_loudness_db(std::span<const float> samples, double rate);

}  // namespace sonitap::recording
