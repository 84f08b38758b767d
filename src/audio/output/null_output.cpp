#include "audio/output/null_output.hpp"

namespace sonitap::audio {

bool NullOutput::start(double, RenderFn render, FailureFn on_failure) {
  std::lock_guard lock(mutex_);
  if (!can_start_) return false;
  render_ = std::move(render);
  on_failure_ = std::move(on_failure);
  return true;
}

void NullOutput::set_can_start(bool can_start) {
  std::lock_guard lock(mutex_);
  can_start_ = can_start;
}

void NullOutput::stop() {
  std::lock_guard lock(mutex_);
  render_ = nullptr;
}

bool NullOutput::running() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(render_);
}

std::vector<float> NullOutput::pull(std::size_t frames) {
  std::vector<float> out(frames * 2, 0.0f);
  std::lock_guard lock(mutex_);
  if (render_) render_(out.data(), frames);
  return out;
}

void NullOutput::fail() {
  FailureFn f;
  {
    std::lock_guard lock(mutex_);
    render_ = nullptr;
    f = on_failure_;
  }
  if (f) f();
}

}  // namespace sonitap::audio
