#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sonitap::bench {

// A recorded stretch of the sink's monitor: mono-mixed samples, read in chunks, and for
// each chunk the monotonic time (ns) at which its first sample was heard at the sink.
// Chunks are dated one by one, so frames the recorder lost (a late read under load) leave
// a gap in time instead of shifting everything after them.
struct Recording {
  std::vector<float> samples;
  std::vector<std::int64_t> chunk_start_ns;
  int chunk_frames = 88;
  int rate = 44100;
};

// One read of the recorder: the total frames recorded after it, and when it returned.
struct Read {
  std::int64_t frames_after = 0;
  std::int64_t returned_ns = 0;
};

// Dates every chunk of `reads` (consecutive reads of `chunk_frames` each). A read returns
// once its last frame was heard, so `returned - frames so far` bounds the recording's
// start from above; a late wake-up only makes it later. The earliest bound among the
// chunk's own read and the `window` reads after it dates the chunk. Returns how often the
// dating jumped by over a millisecond (frames lost by the recorder).
int date_chunks(const std::vector<Read>& reads, int rate, std::size_t window,
                std::vector<std::int64_t>& chunk_start_ns, std::int64_t chunk_frames);

// Time (ns) of the first sample at or above `threshold` heard at or after `from_ns` and
// before `until_ns`. Nothing when that stretch is silent or was not recorded.
std::optional<std::int64_t> find_onset(const Recording& rec, std::int64_t from_ns,
                                       std::int64_t until_ns, float threshold);

}  // namespace sonitap::bench
