#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace sonitap::audio {

// Decoded or page-made sample data: planar float channels of equal length. Shared
// immutably between the control side and the render thread once built.
struct AudioBuffer {
  double sample_rate = 44100;
  std::vector<std::vector<float>> channels;

  std::size_t length() const { return channels.empty() ? 0 : channels.front().size(); }
  int channel_count() const { return static_cast<int>(channels.size()); }
  double duration() const { return sample_rate > 0 ? double(length()) / sample_rate : 0.0; }

  static AudioBuffer silent(int channel_count, std::size_t length, double sample_rate);
};

using SharedBuffer = std::shared_ptr<const AudioBuffer>;

}  // namespace sonitap::audio
