#pragma once

#include <array>
#include <cstdint>

namespace sonitap::audio {

enum class AutomationType : std::uint8_t { SetValue, LinearRamp, ExponentialRamp };

// A parameter's value over time with the automation timeline of a Web Audio AudioParam:
// set, linear and exponential ramps (a ramp runs from the previous event to its own time),
// cancellation. Render thread only; a fixed event capacity keeps it allocation-free.
class Param {
 public:
  Param(float value, float min_value, float max_value) : value_(value), min_(min_value), max_(max_value) {}

  // `now` is the time of the quantum being rendered: a ramp with no earlier event starts
  // there, from the value the parameter has at that moment.
  void schedule(AutomationType type, float value, double time, double now);
  // Removes every event at or after `time`.
  void cancel(double time);
  // Drops every event and holds `value` (a pooled voice taken up again).
  void reset(float value) {
    count_ = 0;
    value_ = value;
  }

  float value_at(double t) const;

  // Values for `frames` frames starting at `t0`. Returns true when the value is the same
  // for the whole span (then only out[0] is written), false when every frame was written.
  bool compute(double t0, double sample_rate, int frames, float* out);

  // True when nothing is scheduled from `t` on and the value is exactly `v`.
  bool settled_at(double t, float v) const;

 private:
  struct Event {
    AutomationType type;
    float value;
    double time;
  };
  float clamp(float v) const { return v < min_ ? min_ : (v > max_ ? max_ : v); }
  int upper_bound(double t) const;
  void drop_past(double t);

  std::array<Event, 16> events_{};
  int count_ = 0;
  float value_;
  float min_, max_;
};

}  // namespace sonitap::audio
