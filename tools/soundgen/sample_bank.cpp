#include "sample_bank.hpp"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace soundgen {

namespace {

constexpr int kBendRange = 12;       // semitones either way of the pitch wheel
constexpr std::size_t kBlock = 64;   // FluidSynth's own processing block

struct Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int font = -1;
  ~Synth() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

std::unique_ptr<Synth> open_synth(int rate) {
  // Only errors matter here; FluidSynth's notices would drown the generator's output.
  for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  auto s = std::make_unique<Synth>();
  s->settings = new_fluid_settings();
  fluid_settings_setnum(s->settings, "synth.sample-rate", rate);
  fluid_settings_setint(s->settings, "synth.reverb.active", 0);
  fluid_settings_setint(s->settings, "synth.chorus.active", 0);
  fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
  fluid_settings_setint(s->settings, "synth.polyphony", 64);
  fluid_settings_setnum(s->settings, "synth.gain", 1.0);
  s->synth = new_fluid_synth(s->settings);
  if (!s->synth) throw std::runtime_error("FluidSynth could not start");
  s->font = fluid_synth_sfload(s->synth, kSoundFontPath, 0);
  if (s->font == FLUID_FAILED)
    throw std::runtime_error(std::string("cannot load the instrument bank ") + kSoundFontPath +
                             " (Debian package fluid-soundfont-gm)");
  fluid_synth_set_interp_method(s->synth, -1, FLUID_INTERP_HIGHEST);
  return s;
}

// Every note gets a synth of its own: a reset synth still carries state from
// the notes before it, which would make a sound depend on what was rendered
// first. One synth per rate stays open for the whole run, so the bank's
// sample data, cached by FluidSynth, is read from disk only once.
std::unique_ptr<Synth> fresh_synth(int rate) {
  static std::mutex lock;
  static std::map<int, std::unique_ptr<Synth>> keepers;
  std::lock_guard guard(lock);
  auto& keeper = keepers[rate];
  if (!keeper) keeper = open_synth(rate);
  return open_synth(rate);
}

int wheel(double cents) {
  const double v = 8192.0 + 8192.0 * cents / (100.0 * kBendRange);
  return static_cast<int>(std::lround(std::clamp(v, 0.0, 16383.0)));
}

}  // namespace

Stereo play_sampled(const Performance& p, int rate) {
  const std::unique_ptr<Synth> synth = fresh_synth(rate);
  Synth& s = *synth;
  fluid_synth_t* fs = s.synth;
  // Channel 9 is the drum channel; every other channel plays melodic presets.
  const int chan = p.preset.bank == kDrumBank ? 9 : 0;
  fluid_synth_pitch_wheel_sens(fs, chan, kBendRange);
  if (fluid_synth_program_select(fs, chan, s.font, p.preset.bank, p.preset.program) != FLUID_OK)
    throw std::runtime_error("the bank has no preset " + std::to_string(p.preset.bank) + ":" +
                             std::to_string(p.preset.program));
  const std::size_t frames = frames_for(p.length, rate), release = frames_for(p.hold, rate);
  std::vector<float> left(frames + kBlock), right(frames + kBlock);
  auto bend_at = [&](std::size_t i) {
    const double t = static_cast<double>(i) / rate;
    return p.bend + p.glide * std::exp(-t / std::max(p.glide_time, 1e-4));
  };
  fluid_synth_pitch_bend(fs, chan, wheel(bend_at(0)));
  fluid_synth_noteon(fs, chan, p.key, p.velocity);
  bool released = false;
  for (std::size_t i = 0; i < frames; i += kBlock) {
    if (!released && i >= release) {
      fluid_synth_noteoff(fs, chan, p.key);
      released = true;
    }
    if (p.glide != 0.0) fluid_synth_pitch_bend(fs, chan, wheel(bend_at(i)));
    fluid_synth_write_float(fs, kBlock, left.data(), i, 1, right.data(), i, 1);
  }
  Stereo out{Mono(left.begin(), left.begin() + frames), Mono(right.begin(), right.begin() + frames)};
  return out;
}

std::string preset_name(Preset preset) {
  const std::unique_ptr<Synth> synth = fresh_synth(44100);
  Synth& s = *synth;
  fluid_sfont_t* font = fluid_synth_get_sfont_by_id(s.synth, s.font);
  fluid_preset_t* p = font ? fluid_sfont_get_preset(font, preset.bank, preset.program) : nullptr;
  return p ? fluid_preset_get_name(p) : "";
}

}  // namespace soundgen
