// Birds: each call is a few whistled notes, a sine whose pitch follows a
// contour (sweeps, slurs, trills by frequency modulation) under a quick-rising,
// smoothly tapering amplitude, with a faint second harmonic from the syrinx.
// A soft echo from the trees gives the calls some air.
#include <cmath>

#include "instruments.hpp"

namespace soundgen {

namespace {

struct Whistle {
  double start;
  double length;
  std::function<double(double u)> contour;  // Hz over the note, u in [0, 1]
  double gain = 1.0;
  double trill_rate = 0.0, trill_depth = 0.0;  // FM, Hz
  double attack = 0.0012;
};

void add_whistle(Mono& out, int rate, const Whistle& w) {
  auto freq = [&](double t) {
    return w.contour(std::min(t / w.length, 1.0)) + w.trill_depth * std::sin(kTwoPi * w.trill_rate * t);
  };
  auto amp = [&](double t) {
    const double u = t / w.length;
    const double taper = u < 0.55 ? 1.0 : std::pow(std::cos(kPi * 0.5 * (u - 0.55) / 0.45), 2);
    return w.gain * (1.0 - std::exp(-t / w.attack)) * taper;
  };
  add_swept_sine(out, rate, w.start, w.length, freq, amp);
  add_swept_sine(out, rate, w.start, w.length, [&](double t) { return 2 * freq(t); },
                 [&](double t) { return 0.06 * amp(t); });
}

double lerp(double a, double b, double u) { return a + (b - a) * u; }

Whistle flat(double start, double length, double f, double gain = 1.0) {
  return {start, length, [=](double) { return f; }, gain};
}
Whistle sweep(double start, double length, double from, double to, double gain = 1.0) {
  return {start, length, [=](double u) { return lerp(from, to, u); }, gain};
}
Whistle arch(double start, double length, double base, double lift, double gain = 1.0) {
  return {start, length, [=](double u) { return base + lift * std::sin(kPi * u); }, gain};
}

Recipe call(const char* name, double length, std::vector<Whistle> notes, std::uint64_t seed) {
  return {name, [=](int rate) {
            Mono out = silence(length, rate);
            for (Whistle w : notes) {
              // Only the first note must speak within a millisecond; later ones
              // may rise gently instead of ticking.
              if (w.start > 0) w.attack = 0.003;
              add_whistle(out, rate, w);
            }
            Stereo s = widen(out, rate, 0.2, seed);
            // Echo from the canopy, a little later on the right than on the left.
            const Mono left = delayed(out, frames_for(0.043, rate));
            const Mono right = delayed(out, frames_for(0.061, rate));
            Biquad dull_l = Biquad::lowpass(rate, 3000, 0.7), dull_r = Biquad::lowpass(rate, 3000, 0.7);
            for (std::size_t i = 0; i < out.size(); ++i) {
              s.left[i] += 0.16 * dull_l.process(left[i]);
              s.right[i] += 0.16 * dull_r.process(right[i]);
            }
            return s;
          }};
}

Whistle trilled(Whistle w, double rate, double depth) {
  w.trill_rate = rate;
  w.trill_depth = depth;
  return w;
}

}  // namespace

Recipes bird_sounds() {
  return {
      call("alpha", 0.12, {arch(0, 0.06, 2900, 700)}, 1),
      call("numeric", 0.1, {sweep(0, 0.045, 4200, 3300)}, 2),
      call("numpad", 0.16, {sweep(0, 0.04, 4000, 3200), sweep(0.06, 0.04, 4000, 3200, 0.8)}, 3),
      call("enter", 0.36, {trilled(flat(0, 0.09, 2900), 28, 70), sweep(0.12, 0.15, 2900, 2000)}, 4),
      call("backspace", 0.26, {{0, 0.2, [](double u) { return 1700 + 1900 * std::pow(1 - u, 1.6); }}}, 5),
      call("space", 0.32, {{0, 0.24, [](double u) { return 640 - 70 * u; }, 1.0, 0, 0, 0.003}}, 6),
      call("modifier", 0.1, {flat(0, 0.03, 2600, 0.8)}, 7),
      call("function", 0.2, {trilled(flat(0, 0.15, 3800), 38, 220)}, 8),
      call("escape", 0.22, {arch(0, 0.05, 3300, 400), arch(0.09, 0.05, 2800, 400, 0.9)}, 9),
      call("arrow", 0.08, {flat(0, 0.02, 3800, 0.8)}, 10),
      call("punctuation", 0.13, {sweep(0, 0.07, 2500, 3800)}, 11),
      call("mouse-click", 0.08, {arch(0, 0.025, 2900, 300, 0.8)}, 12),
      call("mouse-scroll", 0.06, {sweep(0, 0.02, 4500, 4000, 0.7)}, 13),
  };
}

}  // namespace soundgen
