#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/graph/host_audio_engine.hpp"
#include "audio/output/audio_output.hpp"
#include "audio/decode/decode_worker.hpp"
#include "audio/key_sounds/key_sound_input.hpp"

namespace sonitap::audio {

// The page's audio facility, driven by text messages from the page's script. One message
// is either one request that needs an answer or a batch of graph commands, one per line,
// applied together; the protocol's table (audio_protocol.hpp) names them and their
// arguments, and a line whose arguments break it is ignored. State replies also carry the
// output's underrun counts and buffering, for benchmarks.
//
//   create ID KIND              a node (gain pan conv osc src sink); 0 is the output
//   connect FROM TO / disconnect FROM [TO]
//   set ID PARAM VALUE          a parameter now (gain pan playbackRate detune frequency)
//   automate ID PARAM set|linear|exponential VALUE DT   at now + DT seconds
//   cancel ID PARAM DT          scheduled values from now + DT
//   buffer ID BUF               of a source or convolver (0: none)
//   normalize ID 0|1            convolver normalisation (applies at the next buffer)
//   waveform ID TYPE            oscillator type (sine square sawtooth triangle)
//   start ID DT [OFFSET [DUR]] / stop ID DT
//   upload BUF CH LEN RATE B64  a page-made buffer (little-endian float32, channel after channel)
//   tone BUF TYPE FREQ PEAK SECONDS  the fallback click rendered into a buffer
//   release ID / release-buffer BUF  the page dropped a node / a buffer
//
// "outputs" (a request) answers the sound server's output devices and the choice (see
// output_devices_json); "output NAME" chooses one ("output" alone: the system default) and
// answers the same. The devices listener hears that answer again whenever it changes.
//
// "keys" (a request) hands over the key sound table (see parse_key_sound_table): from then
// on the host plays the input the listener passes it, into the page's bus, and answers
// {"engaged":true|false} (whether it does so now).
//
// Times are relative to the moment the batch reaches the render thread, so the sound starts
// at once and a batch keeps its inner timing.
// Names of commands the protocol's table and the service's handlers disagree on (none).
std::vector<std::string> unhandled_audio_commands();

class HostAudioService {
 public:
  // Looks a file up by its path in the served content ("/sounds/x/y.wav"); nothing when absent.
  using ResourceLoader = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view path)>;
  // ok: `text` is a JSON value for the page; otherwise `text` is the error message.
  struct Reply {
    bool ok;
    std::string text;
  };
  using ReplyFn = std::function<void(Reply)>;
  // Told (on an output or worker thread) when the context's state changes on its own.
  using StateFn = std::function<void(std::string_view state)>;

  // Web key code → virtual-key code, for the key sound table.
  using KeyCodeLookup = std::function<std::optional<std::uint16_t>(std::string_view code)>;

  // `keys` is where the listener's events come in (the service keeps its own when null).
  HostAudioService(ResourceLoader loader, std::unique_ptr<AudioOutput> output, double sample_rate = 44100,
               KeySoundInput* keys = nullptr, KeyCodeLookup key_codes = {});
  ~HostAudioService();

  // Handles one message. `reply` is called exactly once: before handle() returns for
  // everything but "load" and "decode", whose reply comes later from the decoding thread.
  void handle(std::string_view message, ReplyFn reply);
  // The same, waiting for the reply (tests, tools).
  Reply handle_and_wait(std::string_view message);

  void set_state_listener(StateFn fn);
  // Told (on the output's thread, or the page's) the "outputs" answer when it changes.
  using DevicesFn = std::function<void(std::string json)>;
  void set_devices_listener(DevicesFn fn);
  // While the page wants sound and the output cannot run (no sound server, or it went
  // away), the output is tried again this often, off the page's and the render thread;
  // when it starts, the listener hears "running".
  void set_retry_interval(std::chrono::milliseconds interval);
  KeySoundInput& key_sound_input() { return *keys_; }

  // For benchmarks and tests: the engine, under the service's lock.
  template <class F>
  auto with_engine(F&& f) {
    std::lock_guard lock(mutex_);
    return f(engine_);
  }

 private:
  void apply_commands(std::string_view message);
  void apply_line(std::string_view line);
  Reply state_reply();
  void decode_async(std::uint32_t buffer_id, std::vector<std::uint8_t> bytes, ReplyFn reply);
  void check_output();
  Reply set_key_sounds(std::string_view message);
  Reply choose_output(std::string_view message);
  // Whether the host plays input now; caller holds the lock.
  void update_engagement();
  void retry_output();
  void tell_state(std::string_view state);

  ResourceLoader loader_;
  std::unique_ptr<KeySoundInput> own_keys_;
  KeySoundInput* keys_;
  KeyCodeLookup key_codes_;
  bool key_table_capture_ = false;  // a table is in place, capture wanted and its bus found
  std::mutex mutex_;
  HostAudioEngine engine_;
  std::atomic<bool> output_failed_{false};
  std::mutex listener_mutex_;
  StateFn on_state_;
  DevicesFn on_devices_;
  bool wants_running_ = false;  // the page asked to open or resume, not to suspend or close
  bool stopping_ = false;
  std::chrono::milliseconds retry_interval_{3000};
  std::condition_variable retry_wake_;
  std::thread retry_;  // started once the output first fails to run
  DecodeWorker worker_;  // last: joins first, while the engine still exists
};

}  // namespace sonitap::audio
