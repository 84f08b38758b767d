#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sonitap::bench {

// A recorded stretch of the sink's monitor: mono-mixed samples and the monotonic time (ns)
// at which the first sample was heard at the sink.
struct Recording {
  std::vector<float> samples;
  std::int64_t start_ns = 0;
  int rate = 44100;
};

// Time (ns) of the first sample at or above `threshold` at or after `from_ns`, before
// `until_ns`. Nothing when the window is silent.
std::optional<std::int64_t> find_onset(const Recording& rec, std::int64_t from_ns,
                                       std::int64_t until_ns, float threshold);

}  // namespace sonitap::bench
