#include "audio/graph/param.hpp"

#include <cmath>

namespace sonitap::audio {

int Param::upper_bound(double t) const {
  int i = 0;
  while (i < count_ && events_[i].time <= t) ++i;
  return i;
}

void Param::drop_past(double t) {
  // An event can go once the next one has been reached too: it no longer shapes any value.
  int drop = 0;
  while (drop + 1 < count_ && events_[drop + 1].time <= t) ++drop;
  if (drop + 1 == count_ && count_ > 0 && events_[drop].time <= t) ++drop;
  if (drop == 0) return;
  value_ = events_[drop - 1].value;
  for (int i = drop; i < count_; ++i) events_[i - drop] = events_[i];
  count_ -= drop;
}

void Param::schedule(AutomationType type, float value, double time, double now) {
  if (!std::isfinite(value) || !std::isfinite(time)) return;
  if (time < now) time = now;  // the past is now
  if (type != AutomationType::SetValue && upper_bound(time) == 0) {
    // Nothing precedes the ramp: it starts at the moment it was asked for.
    schedule(AutomationType::SetValue, value_at(now), now, now);
  }
  if (count_ == static_cast<int>(events_.size())) drop_past(now);
  if (count_ == static_cast<int>(events_.size())) return;  // pathological: keep the older plan
  int i = upper_bound(time);
  for (int k = count_; k > i; --k) events_[k] = events_[k - 1];
  events_[i] = Event{type, value, time};
  ++count_;
}

void Param::cancel(double time) {
  while (count_ > 0 && events_[count_ - 1].time >= time) --count_;
}

float Param::value_at(double t) const {
  const int i = upper_bound(t);
  if (i < count_ && events_[i].type != AutomationType::SetValue) {
    const Event& e = events_[i];
    const double t0 = i > 0 ? events_[i - 1].time : t;
    const float v0 = i > 0 ? events_[i - 1].value : value_;
    const double span = e.time - t0;
    if (span <= 0) return clamp(v0);
    const double k = (t - t0) / span;
    if (e.type == AutomationType::LinearRamp) return clamp(static_cast<float>(v0 + (e.value - v0) * k));
    // Exponential: undefined across zero or a sign change, where the start value holds.
    if (v0 == 0.0f || (v0 < 0) != (e.value < 0)) return clamp(v0);
    return clamp(static_cast<float>(v0 * std::pow(double(e.value) / v0, k)));
  }
  return clamp(i > 0 ? events_[i - 1].value : value_);
}

bool Param::compute(double t0, double sample_rate, int frames, float* out) {
  const double t_end = t0 + (frames - 1) / sample_rate;
  const int i = upper_bound(t0);
  const bool constant = i == count_ || (events_[i].type == AutomationType::SetValue && events_[i].time > t_end);
  if (constant) {
    out[0] = value_at(t0);
  } else {
    for (int f = 0; f < frames; ++f) out[f] = value_at(t0 + f / sample_rate);
  }
  drop_past(t_end);
  return constant;
}

bool Param::settled_at(double t, float v) const {
  return upper_bound(t) == count_ && value_at(t) == v;
}

}  // namespace sonitap::audio
