#include "onset_detector.hpp"

#include <algorithm>
#include <cmath>

namespace sonitap::bench {

std::optional<std::int64_t> find_onset(const Recording& rec, std::int64_t from_ns,
                                       std::int64_t until_ns, float threshold) {
  const double ns_per_sample = 1e9 / rec.rate;
  auto index_at = [&](std::int64_t t) {
    return static_cast<std::int64_t>(std::floor((t - rec.start_ns) / ns_per_sample));
  };
  const std::int64_t n = static_cast<std::int64_t>(rec.samples.size());
  const std::int64_t first = std::clamp<std::int64_t>(index_at(from_ns), 0, n);
  const std::int64_t last = std::clamp<std::int64_t>(index_at(until_ns), 0, n);
  for (std::int64_t i = first; i < last; ++i) {
    if (std::fabs(rec.samples[static_cast<std::size_t>(i)]) >= threshold) {
      return rec.start_ns + static_cast<std::int64_t>(i * ns_per_sample);
    }
  }
  return std::nullopt;
}

}  // namespace sonitap::bench
