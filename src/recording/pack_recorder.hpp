#pragma once

// "Record a Pack": the host's side of the dialog. It lists the sound server's inputs, opens
// the chosen one (its level goes to the page for the meter), keeps what it hears from the
// moment the user starts typing along with what the listener noted, cuts the take into the
// keys' sounds when the user is done, plays one on request, and saves the whole as a pack in
// the packs folder. The input is open only while the dialog records; everything stays in
// memory until saved, and nothing is kept when the dialog closes without saving. Main
// thread, except where said.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recording/pulse_capture.hpp"
#include "recording/recording_tap.hpp"
#include "recording/take_slicer.hpp"
#include "shell/app.hpp"

namespace sonitap {

class PackLibrary;

class PackRecorder {
 public:
  // `open_changed` hears when the recorder opens and closes (the status icon's mark).
  PackRecorder(recording::RecordingTap& tap, PackLibrary& packs, std::function<void(bool open)> open_changed = {});
  ~PackRecorder();

  // {"available": bool, "inputs": [{"name", "description", "monitor"}]}, the default first.
  std::string inputs_json();

  // Opens `source` ("" the default) for the meter and the take; the recorder is open from here.
  bool open_input(shell::App& app, const std::string& source);

  // Starts the take: the seconds heard just before are the room's silence (a re-take keeps
  // the first take's). `only`: "" every key, else that key's sounds are taken again. Opens the
  // input again when a take before closed it.
  bool start_take(const std::string& only);

  // Mouse buttons count while the pointer is over the dialog's click area.
  void count_clicks(bool on);

  // Ends the take and closes the input: {"keys": [{"code", "presses", "releases"}]}, the keys
  // cut from every take so far.
  std::string finish_take();

  // Plays the key's cleanest press, then its release. False when it has none.
  bool preview(const std::string& code);

  // Writes the pack and installs it; the outcome arrives as kPacksChangedEvent ("imported":
  // its id). The reason when it cannot.
  std::optional<std::string> save(shell::App& app, const std::string& name, const std::string& author);

  // Closes the input and forgets everything not saved.
  void close();

  bool is_open() const { return open_; }

 private:
  struct Segment {
    recording::MonoAudio audio;
    std::vector<recording::TakeEvent> events;
    std::string only;
  };
  void set_open(bool open);
  void end_segment();

  recording::RecordingTap& tap_;
  PackLibrary& packs_;
  std::function<void(bool)> open_changed_;
  std::unique_ptr<recording::PulseCapture> capture_;
  bool open_ = false;
  bool taking_ = false;
  std::string source_;
  std::string only_;
  recording::PulseCapture::LevelFn meter_;
  std::size_t silence_ = 0;  // frames of the room's silence at the start of the take
  std::optional<recording::NoiseFloor> floor_;
  std::vector<Segment> segments_;
  std::vector<recording::KeySounds> sounds_;
};

}  // namespace sonitap
