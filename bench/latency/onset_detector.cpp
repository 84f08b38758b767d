#include "onset_detector.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

namespace sonitap::bench {

int date_chunks(const std::vector<Read>& reads, int rate, std::size_t window,
                std::vector<std::int64_t>& chunk_start_ns, std::int64_t chunk_frames) {
  const std::size_t n = reads.size();
  std::vector<std::int64_t> implied(n);
  for (std::size_t i = 0; i < n; ++i) {
    implied[i] = reads[i].returned_ns - reads[i].frames_after * 1'000'000'000 / rate;
  }
  // Minimum over the reads from the chunk's own to `window` later (a monotonic deque, run
  // backwards). Later reads only: frames lost after this chunk make their bounds later, so
  // they do not win, while frames lost before it affect all of them alike.
  chunk_start_ns.assign(n, 0);
  std::deque<std::size_t> q;
  for (std::size_t k = n; k-- > 0;) {
    while (!q.empty() && implied[q.back()] >= implied[k]) q.pop_back();
    q.push_back(k);
    while (q.front() > k + window) q.pop_front();
    chunk_start_ns[k] = implied[q.front()];
  }
  int jumps = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && chunk_start_ns[i] - chunk_start_ns[i - 1] > 1'000'000) ++jumps;
    chunk_start_ns[i] += static_cast<std::int64_t>(i) * chunk_frames * 1'000'000'000 / rate;
  }
  return jumps;
}

std::optional<std::int64_t> find_onset(const Recording& rec, std::int64_t from_ns,
                                       std::int64_t until_ns, float threshold) {
  const double ns_per_sample = 1e9 / rec.rate;
  const std::size_t chunks = std::min(rec.chunk_start_ns.size(), rec.samples.size() / rec.chunk_frames);
  // The first chunk that may hold `from_ns` (dates grow with the index).
  auto first = std::upper_bound(rec.chunk_start_ns.begin(), rec.chunk_start_ns.begin() + chunks, from_ns);
  std::size_t c = first == rec.chunk_start_ns.begin() ? 0 : static_cast<std::size_t>(first - rec.chunk_start_ns.begin()) - 1;
  for (; c < chunks && rec.chunk_start_ns[c] < until_ns; ++c) {
    for (int k = 0; k < rec.chunk_frames; ++k) {
      const std::int64_t t = rec.chunk_start_ns[c] + static_cast<std::int64_t>(k * ns_per_sample);
      if (t < from_ns) continue;
      if (t >= until_ns) break;
      if (rec.samples[c * rec.chunk_frames + k] >= threshold) return t;
    }
  }
  return std::nullopt;
}

}  // namespace sonitap::bench
