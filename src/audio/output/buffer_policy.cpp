#include "audio/output/buffer_policy.hpp"

#include <algorithm>
#include <cmath>

namespace sonitap::audio {

BufferPolicy::BufferPolicy(Options options) : options_(options), target_(options.start), spell_(options.quiet_frames) {
  options_.max = std::max(options_.max, options_.start);
  options_.soft_cap = std::clamp(options_.soft_cap, options_.start, options_.max);
  options_.longest_quiet_frames = std::max(options_.longest_quiet_frames, options_.quiet_frames);
}

bool BufferPolicy::rendered(std::size_t frames, bool sounding, bool overran) {
  position_ += static_cast<std::int64_t>(frames);
  if (sounding) {
    last_sound_ = position_;
    sounded_ = true;
  }
  if (overran) {
    last_overrun_ = position_;
    overran_ = true;
  }
  if (position_ - settled_since_ < static_cast<std::int64_t>(spell_)) return false;
  // A whole spell without an audible underrun: a lowered target has held.
  if (stepped_down_) spell_ = std::max(options_.quiet_frames, spell_ / 2);
  stepped_down_ = false;
  if (target_ <= options_.start) return false;
  target_ = std::max(options_.start, target_ - options_.step);
  settled_since_ = position_;
  stepped_down_ = true;
  return true;
}

bool BufferPolicy::underrun() {
  // What ran short is what was queued: at most the target and the request being written.
  const auto queued = static_cast<std::int64_t>(target_ + options_.step);
  if (!sounded_ || position_ - last_sound_ > queued) return false;
  ++audible_;
  if (overran_ && position_ - last_overrun_ <= queued) {
    ++own_;
    return false;
  }
  settled_since_ = position_;
  // The machine could not hold the lowered target: wait longer before the next try.
  if (stepped_down_) spell_ = std::min(options_.longest_quiet_frames, spell_ * 2);
  stepped_down_ = false;
  // At the soft cap one audible underrun is borne; a second one soon after shows the
  // machine needs more.
  bool repeated = false;
  if (target_ >= options_.soft_cap) {
    repeated = had_audible_at_cap_ && position_ - last_audible_at_cap_ < static_cast<std::int64_t>(options_.quiet_frames);
    last_audible_at_cap_ = position_;
    had_audible_at_cap_ = true;
  }
  const std::size_t cap = repeated ? options_.max : options_.soft_cap;
  if (target_ >= cap) return false;
  target_ = std::min(cap, target_ + options_.step);
  return true;
}

bool BufferPolicy::rested(std::size_t frames) {
  position_ += static_cast<std::int64_t>(frames);
  if (frames < options_.quiet_frames || target_ == options_.start) return rendered(0, false);
  target_ = options_.start;
  settled_since_ = position_;
  stepped_down_ = true;
  return true;
}

bool audible(const float* samples, std::size_t count) {
  constexpr float kFloor = 1e-4f;  // -80 dBFS
  bool loud = false;
  for (std::size_t i = 0; i < count; ++i) loud |= std::fabs(samples[i]) > kFloor;
  return loud;
}

}  // namespace sonitap::audio
