#pragma once

// The sound server's inputs for making a pack: the list of sources, one recording stream on
// the chosen source (open only while the pack recorder records), its level for the meter,
// and a short playback stream for hearing a cut key. Everything runs on a libpulse thread
// of its own; nothing here is on the key sound path.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace sonitap::recording {

struct InputSource {
  std::string name;
  std::string description;
  bool monitor = false;  // what an output plays, not a microphone
};

// Samples kept from a recording stream, mono at `rate`, and the steady-clock time (ns) at
// which its first frame was recorded.
struct KeptAudio {
  std::vector<float> samples;
  double rate = 48000;
  std::int64_t first_frame_ns = 0;
};

class PulseCapture {
 public:
  static constexpr double kRate = 48000;
  // The meter: the peak of the last ~50 ms, 0–1. Called on the libpulse thread.
  using LevelFn = std::function<void(float peak)>;

  PulseCapture() = default;
  ~PulseCapture();
  PulseCapture(const PulseCapture&) = delete;
  PulseCapture& operator=(const PulseCapture&) = delete;

  // The server's sources: its default first, then microphones, then monitors. Nothing when
  // there is no sound server.
  std::optional<std::vector<InputSource>> sources();

  // Records from `source` (closing any stream open before); false when it cannot.
  bool open(const std::string& source, LevelFn level);
  // Ends the recording stream; what was kept stays until taken.
  void close();
  bool is_open() const;

  // From now on every recorded frame is kept (what was kept before is dropped), and the
  // `tail_seconds` recorded just before now with them.
  void keep(double tail_seconds = 0);
  // What was kept since keep(); keeping stops.
  KeptAudio take();

  // Plays `samples` (mono at kRate) once on the default output; false without a server.
  bool play(std::vector<float> samples);

 private:
  bool connect();
  void on_read();
  static void on_context_state(pa_context*, void* self);
  static void on_stream_state(pa_stream*, void* self);
  static void on_read(pa_stream*, std::size_t, void* self);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_stream* player_ = nullptr;
  LevelFn level_;

  std::mutex mutex_;  // guards the fields below (the libpulse thread writes them)
  bool keeping_ = false;
  std::vector<float> kept_;
  std::vector<float> recent_;    // the last seconds recorded, for keep()'s tail
  std::int64_t kept_first_ns_ = 0;
  std::int64_t frames_read_ = 0;  // since the stream opened
  std::int64_t first_frame_ns_ = 0;  // the stream's first frame, best estimate so far
  std::int64_t kept_from_frame_ = 0;
  float meter_peak_ = 0;
  std::int64_t meter_frames_ = 0;
};

}  // namespace sonitap::recording
