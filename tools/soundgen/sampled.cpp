#include "sampled.hpp"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr double kOnsetDb = -12.0;
// Kept before the onset point: the first wave's rise, as long as the
// mastering's fade-in (0.4 ms), so the onset itself sounds at full level.
constexpr double kPreRoll = 0.00045;

void mix_stereo(Stereo& into, const Stereo& from, std::size_t offset, double gain) {
  mix(into.left, from.left, gain, offset);
  mix(into.right, from.right, gain, offset);
}

// The stroke's note as the bank plays it, `seconds` long after the skipped part.
Stereo play_stroke(const Stroke& stroke, double seconds, int rate) {
  Performance p = stroke.play;
  p.length = seconds + stroke.skip;
  Stereo note = play_sampled(p, rate);
  const std::size_t skip = std::min(note.frames(), frames_for(stroke.skip, rate));
  note.left.erase(note.left.begin(), note.left.begin() + skip);
  note.right.erase(note.right.begin(), note.right.begin() + skip);
  return note;
}

}  // namespace

Stereo from_onset(const Stereo& raw, int rate) {
  double top = 0;
  for (std::size_t i = 0; i < raw.frames(); ++i) top = std::max({top, std::abs(raw.left[i]), std::abs(raw.right[i])});
  const double threshold = top * std::pow(10.0, kOnsetDb / 20.0);
  std::size_t onset = 0;
  while (onset < raw.frames() && std::max(std::abs(raw.left[onset]), std::abs(raw.right[onset])) < threshold) ++onset;
  const std::size_t from = onset - std::min(onset, frames_for(kPreRoll, rate));
  return {Mono(raw.left.begin() + from, raw.left.end()), Mono(raw.right.begin() + from, raw.right.end())};
}

Recipe sampled(const std::string& name, double length, std::vector<Stroke> strokes, Tone tone) {
  Recipe recipe{name, [=](int rate) {
                  Stereo out{silence(length, rate), silence(length, rate)};
                  for (const Stroke& s : strokes) {
                    // Extra time for the lead-in that the onset trim removes.
                    Stereo note = from_onset(play_stroke(s, length - s.start + 0.1, rate), rate);
                    if (s.damp > 0)
                      for (std::size_t i = 0; i < note.frames(); ++i) {
                        const double g = std::exp(-static_cast<double>(i) / rate / s.damp);
                        note.left[i] *= g;
                        note.right[i] *= g;
                      }
                    note.left.resize(std::min(note.frames(), out.frames()));
                    note.right.resize(note.left.size());
                    mix_stereo(out, note, frames_for(s.start, rate), s.gain);
                  }
                  if (tone)
                    for (Mono* channel : {&out.left, &out.right})
                      for (Biquad f : tone(rate)) f.run(*channel);
                  return out;
                }};
  // The reference: every note that starts with the file, as the bank plays it.
  double later = length;
  std::vector<Stroke> opening;
  for (const Stroke& st : strokes)
    if (st.start > 0) later = std::min(later, st.start);
    else opening.push_back(st);
  recipe.reference = [opening, length](int rate) {
    Stereo sum{silence(length + 0.1, rate), silence(length + 0.1, rate)};
    for (const Stroke& st : opening) mix_stereo(sum, play_stroke(st, length + 0.1, rate), 0, st.gain);
    return sum;
  };
  recipe.compare_seconds = later;
  recipe.compare_damp = strokes.front().damp;
  return recipe;
}

Recipe sampled_above(double hz, const std::string& name, double length, std::vector<Stroke> strokes, Tone tone) {
  Recipe recipe = sampled(name, length, std::move(strokes), std::move(tone));
  recipe.compare_from_hz = hz;
  return recipe;
}

}  // namespace soundgen
