#include "recording/take_slicer.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>

namespace sonitap::recording {
namespace {

// The detector listens to a pre-emphasised signal: a key's click is bright, the room's hum is not.
constexpr float kEmphasis = 0.7f;
constexpr double kBlockSeconds = 0.00025;  // the envelope's resolution
constexpr double kBeforeFrom = 0.006, kBeforeTo = 0.001;  // the level before a block
constexpr double kAfter = 0.003;                          // the level from a block on
constexpr double kMinRise = 2;  // a sound rises at least this far above what came before
constexpr double kOnsetFraction = 0.05;  // of the sound's early peak: where it has begun
constexpr double kTailDb = -45;       // under the peak: where a sound has ended, noise aside
constexpr double kKeepWithinDb = 15;  // a take this much worse than the best is not kept
constexpr float kClip = 0.999f;

std::vector<float> emphasised(std::span<const float> x) {
  std::vector<float> out(x.size());
  for (std::size_t n = 0; n < x.size(); ++n) out[n] = std::fabs(x[n] - (n ? kEmphasis * x[n - 1] : 0.0f));
  return out;
}

// The emphasised signal's peak per block of kBlockSeconds.
struct Envelope {
  std::vector<float> magnitude;  // per sample
  std::vector<float> blocks;
  std::size_t block = 1;

  Envelope(const MonoAudio& audio)
      : magnitude(emphasised(audio.samples)),
        block(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(audio.rate * kBlockSeconds)))) {
    blocks.assign((magnitude.size() + block - 1) / block, 0.0f);
    for (std::size_t n = 0; n < magnitude.size(); ++n) blocks[n / block] = std::max(blocks[n / block], magnitude[n]);
  }
  // The loudest block in [from, to), clipped to the envelope.
  float peak(std::ptrdiff_t from, std::ptrdiff_t to) const {
    from = std::max<std::ptrdiff_t>(from, 0);
    to = std::min<std::ptrdiff_t>(to, static_cast<std::ptrdiff_t>(blocks.size()));
    float p = 0;
    for (std::ptrdiff_t b = from; b < to; ++b) p = std::max(p, blocks[static_cast<std::size_t>(b)]);
    return p;
  }
};

struct Onset {
  std::size_t at = 0;
  float peak = 0;    // the early peak of the sound
  float before = 0;  // the level just before it
};

// The onset of the sound in frames [lo, hi): the block where the level jumps most above
// what came just before, then the first frame of that rise above the floor and a small
// part of its peak.
std::optional<Onset> find_onset(const Envelope& env, std::size_t lo, std::size_t hi, const NoiseFloor& floor,
                                double rate) {
  if (hi <= lo) return std::nullopt;
  const auto blocks_of = [&](double seconds) {
    return std::max<std::ptrdiff_t>(1, std::lround(seconds * rate / static_cast<double>(env.block)));
  };
  const std::ptrdiff_t from = blocks_of(kBeforeFrom), to = blocks_of(kBeforeTo), after = blocks_of(kAfter);
  const auto first = static_cast<std::ptrdiff_t>(lo / env.block), last = static_cast<std::ptrdiff_t>((hi - 1) / env.block);
  double best = 0;
  std::ptrdiff_t at = -1;
  for (std::ptrdiff_t b = first; b <= last; ++b) {
    const float post = env.peak(b, b + after);
    const float pre = env.peak(b - from, b - to + 1);
    const double rise = post / (static_cast<double>(pre) + 0.1 * floor.level);
    if (post > floor.level && rise > best) {
      best = rise;
      at = b;
    }
  }
  if (at < 0 || best < kMinRise) return std::nullopt;
  Onset onset;
  onset.before = env.peak(at - from, at - to + 1);
  onset.peak = env.peak(at, at + after + blocks_of(0.002));
  const float threshold =
      std::max({floor.level, 2 * onset.before, static_cast<float>(kOnsetFraction) * onset.peak});
  const std::size_t search_from = std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(lo), (at - to) * static_cast<std::ptrdiff_t>(env.block));
  const std::size_t search_to = std::min(env.magnitude.size(), static_cast<std::size_t>(at + after + 1) * env.block);
  for (std::size_t n = search_from; n < search_to; ++n) {
    if (env.magnitude[n] > threshold) {
      onset.at = n;
      return onset;
    }
  }
  return std::nullopt;
}

struct Found {
  std::size_t key;  // index into the result
  bool press;
  Onset onset;
};

double to_db(double ratio) { return 20 * std::log10(std::max(ratio, 1e-12)); }

// The frame after which the sound from `onset` stays under the floor (or its tail level)
// for kTailHold, at most `limit`; and whether `limit` cut it short.
std::pair<std::size_t, bool> sound_end(const Envelope& env, const Onset& onset, std::size_t limit,
                                       const NoiseFloor& floor, const SliceSettings& s, double rate) {
  const float tail = std::max(floor.level, onset.peak * static_cast<float>(std::pow(10.0, kTailDb / 20)));
  const auto hold = static_cast<std::size_t>(s.tail_hold * rate / static_cast<double>(env.block)) + 1;
  std::size_t last_loud = onset.at / env.block, quiet = 0;
  const auto end_after = [&] { return (last_loud + 1) * env.block + static_cast<std::size_t>(s.fade_out * rate / 2); };
  for (std::size_t b = onset.at / env.block; b * env.block < limit && b < env.blocks.size(); ++b) {
    if (env.blocks[b] >= tail) {
      last_loud = b;
      quiet = 0;
    } else if (++quiet >= hold) {
      return {std::min(end_after(), limit), false};
    }
  }
  // The next sound came first: cut short only when this one was still sounding.
  return {std::min(end_after(), limit), end_after() > limit};
}

}  // namespace

MonoAudio mix_down(std::span<const float> interleaved, int channels, double rate) {
  MonoAudio out;
  out.rate = rate;
  if (channels < 1) return out;
  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  out.samples.resize(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += interleaved[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    out.samples[f] = sum / static_cast<float>(channels);
  }
  return out;
}

NoiseFloor measure_noise_floor(const MonoAudio& silence) {
  std::vector<float> m = emphasised(silence.samples);
  NoiseFloor floor;
  if (m.empty()) return floor;
  // Nearly the loudest of the silence, with some room: a lone bump does not raise it.
  const std::size_t at = std::min(m.size() - 1, static_cast<std::size_t>(static_cast<double>(m.size()) * 0.999));
  std::nth_element(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(at), m.end());
  floor.level = std::max(1e-5f, m[at] * 1.2f);
  return floor;
}

std::vector<KeyTakes> slice_take(const MonoAudio& audio, std::span<const TakeEvent> events, const NoiseFloor& floor,
                                 const SliceSettings& s) {
  std::vector<KeyTakes> keys;
  if (audio.samples.empty() || audio.rate <= 0) return keys;
  const Envelope env(audio);
  const std::size_t frames = audio.samples.size();
  const auto frame_of = [&](double t) {
    return static_cast<std::size_t>(std::clamp(std::llround(t * audio.rate), 0LL, static_cast<long long>(frames)));
  };

  // The events that make sounds: the first press of a key not held, the release of a held one.
  struct Wanted {
    std::size_t key;
    bool press;
    std::size_t frame;
  };
  std::vector<Wanted> wanted;
  std::map<std::string, std::size_t> index;
  std::set<std::string> held;
  std::vector<TakeEvent> ordered(events.begin(), events.end());
  std::stable_sort(ordered.begin(), ordered.end(), [](const TakeEvent& a, const TakeEvent& b) { return a.time < b.time; });
  for (const TakeEvent& e : ordered) {
    if (e.press ? !held.insert(e.key).second : held.erase(e.key) == 0) continue;
    auto [it, fresh] = index.try_emplace(e.key, keys.size());
    if (fresh) keys.push_back({e.key, {}, {}});
    wanted.push_back({it->second, e.press, frame_of(e.time)});
  }

  // Onsets in time order, each searched between its neighbours.
  std::vector<Found> found;
  const auto before = static_cast<std::size_t>(s.search_before * audio.rate);
  const auto after = static_cast<std::size_t>(s.search_after * audio.rate);
  const auto gap = static_cast<std::size_t>(0.005 * audio.rate);
  std::size_t floor_frame = 0;  // no onset before the previous one and a little
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const std::size_t e = wanted[i].frame;
    std::size_t lo = std::max({e > before ? e - before : 0, floor_frame, i > 0 ? wanted[i - 1].frame : 0});
    std::size_t hi = std::min(frames, e + after);
    if (i + 1 < wanted.size()) hi = std::min(hi, std::max(wanted[i + 1].frame, e + gap));
    const auto onset = find_onset(env, lo, hi, floor, audio.rate);
    if (!onset) continue;
    found.push_back({wanted[i].key, wanted[i].press, *onset});
    floor_frame = onset->at + gap;
  }

  const auto pre_roll = static_cast<std::size_t>(s.pre_roll * audio.rate);
  const auto longest = static_cast<std::size_t>(s.max_length * audio.rate);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const Onset& o = found[i].onset;
    std::size_t limit = std::min(frames, o.at + longest);
    bool crowd_limit = false;
    if (i + 1 < found.size() && found[i + 1].onset.at - pre_roll < limit) {
      limit = found[i + 1].onset.at - pre_roll;
      crowd_limit = true;
    }
    auto [end, cut] = sound_end(env, o, limit, floor, s, audio.rate);
    Slice slice;
    slice.onset = o.at;
    slice.start = o.at > pre_roll ? o.at - pre_roll : 0;
    slice.end = std::max(end, o.at + 1);
    slice.crowded = cut && crowd_limit;
    slice.clipped = std::any_of(audio.samples.begin() + static_cast<std::ptrdiff_t>(slice.start),
                                audio.samples.begin() + static_cast<std::ptrdiff_t>(slice.end),
                                [](float v) { return std::fabs(v) >= kClip; });
    slice.score = to_db(o.peak / floor.level) - to_db(1 + o.before / floor.level) - (slice.crowded ? 10 : 0) -
                  (slice.clipped ? 40 : 0);
    KeyTakes& k = keys[found[i].key];
    (found[i].press ? k.presses : k.releases).push_back(slice);
  }

  for (KeyTakes& k : keys) {
    for (auto* slices : {&k.presses, &k.releases}) {
      std::stable_sort(slices->begin(), slices->end(), [](const Slice& a, const Slice& b) { return a.score > b.score; });
      if (slices->empty()) continue;
      const double best = slices->front().score;
      std::erase_if(*slices, [&](const Slice& x) { return x.score < best - kKeepWithinDb; });
      if (slices->size() > s.max_takes) slices->resize(s.max_takes);
    }
  }
  std::erase_if(keys, [](const KeyTakes& k) { return k.presses.empty() && k.releases.empty(); });
  return keys;
}

std::vector<float> render_slice(const MonoAudio& audio, const Slice& slice, const SliceSettings& s) {
  const std::size_t end = std::min(slice.end, audio.samples.size());
  if (slice.start >= end) return {};
  std::vector<float> out(audio.samples.begin() + static_cast<std::ptrdiff_t>(slice.start),
                         audio.samples.begin() + static_cast<std::ptrdiff_t>(end));
  // Raised-cosine fades: no step at either cut.
  const auto ramp = [](std::size_t i, std::size_t n) {
    return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * (static_cast<float>(i) + 0.5f) / static_cast<float>(n));
  };
  const std::size_t in = std::min(slice.onset - slice.start, out.size());
  for (std::size_t i = 0; i < in; ++i) out[i] *= ramp(i, in);
  const std::size_t fade = std::min(out.size() - in, static_cast<std::size_t>(s.fade_out * audio.rate));
  for (std::size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= ramp(i, fade);
  return out;
}

std::vector<KeySounds> cut_sounds(const MonoAudio& audio, const std::vector<KeyTakes>& keys, const SliceSettings& s) {
  std::vector<KeySounds> out;
  for (const KeyTakes& k : keys) {
    KeySounds sounds{k.key, {}, {}};
    for (const Slice& slice : k.presses) sounds.presses.push_back({render_slice(audio, slice, s), slice.onset - slice.start});
    for (const Slice& slice : k.releases)
      sounds.releases.push_back({render_slice(audio, slice, s), slice.onset - slice.start});
    out.push_back(std::move(sounds));
  }
  return out;
}

void match_loudness(std::vector<KeySounds>& keys, double rate, const SliceSettings& s) {
  auto level = [&](const CutSound& c) {
    return slice_loudness_db(std::span(c.samples).subspan(std::min(c.onset, c.samples.size())), rate);
  };
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  for (auto part : {&KeySounds::presses, &KeySounds::releases}) {
    std::vector<double> levels;
    for (const KeySounds& k : keys)
      for (const CutSound& c : k.*part) levels.push_back(level(c));
    const double target = median(levels);
    for (KeySounds& k : keys) {
      for (CutSound& c : k.*part) {
        const auto gain =
            static_cast<float>(std::pow(10.0, std::clamp(target - level(c), -s.max_gain_db, s.max_gain_db) / 20));
        for (float& v : c.samples) v *= gain;
      }
    }
  }
  // One factor for every sound keeps the matching and brings the loudest to the limit.
  float loudest = 0;
  for (const KeySounds& k : keys)
    for (auto part : {&KeySounds::presses, &KeySounds::releases})
      for (const CutSound& c : k.*part)
        for (float v : c.samples) loudest = std::max(loudest, std::fabs(v));
  if (loudest <= 0) return;
  const float scale = static_cast<float>(s.peak_limit) / loudest;
  for (KeySounds& k : keys)
    for (auto part : {&KeySounds::presses, &KeySounds::releases})
      for (CutSound& c : k.*part)
        for (float& v : c.samples) v *= scale;
}

double slice_loudness_db(std::span<const float> samples, double rate) {
  const std::size_t n = std::min(samples.size(), static_cast<std::size_t>(0.050 * rate));
  if (n == 0) return -240;
  double power = 0;
  for (std::size_t i = 0; i < n; ++i) power += static_cast<double>(samples[i]) * samples[i];
  return 10 * std::log10(std::max(power / static_cast<double>(n), 1e-24));
}

}  // namespace sonitap::recording
