#include "recording/pack_recorder.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "bridge/event_names.hpp"
#include "keys/web_key_codes.hpp"
#include "packs/pack_library.hpp"
#include "recording/recorded_pack.hpp"

namespace sonitap {
namespace {

using nlohmann::json;
using namespace recording;

constexpr double kSilenceSeconds = 1.5;  // heard just before the take: the room's noise
constexpr double kSilencePiece = 0.5;    // the floor is the quietest such piece of it
constexpr double kPreviewGap = 0.08;     // between a key's press and release when heard

// The listener's notes as take events, on the kept audio's time line.
std::vector<TakeEvent> take_events(const std::vector<LoggedInput>& logged, std::int64_t first_frame_ns,
                                   const std::string& only) {
  std::vector<TakeEvent> events;
  for (const LoggedInput& in : logged) {
    using Kind = LoggedInput::Kind;
    std::string key;
    if (in.kind == Kind::LeftDown || in.kind == Kind::LeftUp) key = "MouseLeft";
    else if (in.kind == Kind::RightDown || in.kind == Kind::RightUp) key = "MouseRight";
    else if (const auto code = keys::web_key_code(in.virtual_key)) key = *code;
    if (key.empty() || (!only.empty() && key != only)) continue;
    const bool press = in.kind == Kind::KeyDown || in.kind == Kind::LeftDown || in.kind == Kind::RightDown;
    events.push_back({key, press, static_cast<double>(in.time_ns - first_frame_ns) / 1e9});
  }
  return events;
}

// The quietest piece of the silence before the take: a key pressed early does not raise it.
NoiseFloor quietest_floor(const MonoAudio& audio, std::size_t silence) {
  const auto piece = static_cast<std::size_t>(kSilencePiece * audio.rate);
  std::optional<NoiseFloor> best;
  for (std::size_t at = 0; at + piece <= silence; at += piece) {
    MonoAudio part{{audio.samples.begin() + static_cast<std::ptrdiff_t>(at),
                    audio.samples.begin() + static_cast<std::ptrdiff_t>(at + piece)},
                   audio.rate};
    const NoiseFloor floor = measure_noise_floor(part);
    if (!best || floor.level < best->level) best = floor;
  }
  return best.value_or(NoiseFloor{});
}

// A folder name for the pack being installed (its id comes from the pack's name anyway).
std::string folder_name(const std::string& name) {
  std::string out;
  for (unsigned char c : name)
    if (std::isalnum(c) || c == '-' || c == ' ') out.push_back(static_cast<char>(c));
  if (out.find_first_not_of(' ') == std::string::npos) out = "recorded pack";
  return out.substr(0, 64);
}

}  // namespace

PackRecorder::PackRecorder(RecordingTap& tap, PackLibrary& packs, std::function<void(bool)> open_changed)
    : tap_(tap), packs_(packs), open_changed_(std::move(open_changed)) {}

PackRecorder::~PackRecorder() = default;

std::string PackRecorder::inputs_json() {
  if (!capture_) capture_ = std::make_unique<PulseCapture>();
  const auto sources = capture_->sources();
  json inputs = json::array();
  for (const InputSource& s : sources.value_or(std::vector<InputSource>{}))
    inputs.push_back({{"name", s.name}, {"description", s.description}, {"monitor", s.monitor}});
  return json{{"available", sources.has_value()}, {"inputs", std::move(inputs)}}.dump(-1, ' ', false,
                                                                                        json::error_handler_t::replace);
}

bool PackRecorder::open_input(shell::App& app, const std::string& source) {
  if (taking_) return false;
  if (!capture_) capture_ = std::make_unique<PulseCapture>();
  source_ = source;
  meter_ = [&app](float peak) { app.emit(kPackRecordingLevelEvent, json{{"level", peak}}.dump()); };
  set_open(true);
  return capture_->open(source, meter_);
}

bool PackRecorder::start_take(const std::string& only) {
  if (!open_ || taking_ || !capture_) return false;
  if (!capture_->is_open() && !capture_->open(source_, meter_)) return false;
  silence_ = floor_ ? 0 : static_cast<std::size_t>(kSilenceSeconds * PulseCapture::kRate);
  capture_->keep(floor_ ? 0 : kSilenceSeconds);
  tap_.log().arm();
  only_ = only;
  taking_ = true;
  return true;
}

void PackRecorder::count_clicks(bool on) { tap_.log().count_clicks(on); }

void PackRecorder::end_segment() {
  tap_.log().disarm();
  KeptAudio kept = capture_->take();
  Segment segment;
  segment.events = take_events(tap_.log().read(), kept.first_frame_ns, only_);
  segment.audio = {std::move(kept.samples), kept.rate};
  segment.only = only_;
  if (!floor_) floor_ = quietest_floor(segment.audio, std::min(silence_, segment.audio.samples.size()));
  segments_.push_back(std::move(segment));
  taking_ = false;
}

std::string PackRecorder::finish_take() {
  if (taking_) end_segment();
  if (capture_) capture_->close();
  // Every take cut anew; a key taken again answers with its latest take.
  std::vector<KeySounds> merged;
  std::map<std::string, std::size_t> index;
  for (const Segment& segment : segments_) {
    auto takes = slice_take(segment.audio, segment.events, floor_.value_or(NoiseFloor{}));
    if (!segment.only.empty()) std::erase_if(takes, [&](const KeyTakes& k) { return k.key != segment.only; });
    for (KeySounds& sounds : cut_sounds(segment.audio, takes)) {
      const auto [it, fresh] = index.try_emplace(sounds.key, merged.size());
      if (fresh) merged.push_back(std::move(sounds));
      else merged[it->second] = std::move(sounds);
    }
  }
  match_loudness(merged, PulseCapture::kRate);
  sounds_ = std::move(merged);
  json keys = json::array();
  for (const KeySounds& k : sounds_)
    keys.push_back({{"code", k.key}, {"presses", k.presses.size()}, {"releases", k.releases.size()}});
  return json{{"keys", std::move(keys)}}.dump();
}

bool PackRecorder::preview(const std::string& code) {
  const auto it = std::find_if(sounds_.begin(), sounds_.end(), [&](const KeySounds& k) { return k.key == code; });
  if (it == sounds_.end() || it->presses.empty() || !capture_) return false;
  std::vector<float> heard = it->presses.front().samples;
  if (!it->releases.empty()) {
    heard.resize(heard.size() + static_cast<std::size_t>(kPreviewGap * PulseCapture::kRate), 0.0f);
    heard.insert(heard.end(), it->releases.front().samples.begin(), it->releases.front().samples.end());
  }
  return capture_->play(std::move(heard));
}

std::optional<std::string> PackRecorder::save(shell::App& app, const std::string& name, const std::string& author) {
  if (std::none_of(sounds_.begin(), sounds_.end(), [](const KeySounds& k) { return !k.presses.empty(); }))
    return std::string("no key was heard yet");
  const MadePack pack = make_pack(sounds_, PulseCapture::kRate, name, author);
  // Written beside the installed packs, in a hidden folder the import takes it from and
  // removes: the pack folder is the one place anything is written.
  std::error_code ec;
  const auto staging = packs_.root() / (".recording-" + std::to_string(std::random_device{}()));
  const auto folder = staging / folder_name(name);
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::string("cannot write to the packs folder");
  auto error = write_pack(pack, folder);
  if (!error && !packs_.import_made(app, folder, staging)) error = "a pack is being imported; save again once it is done";
  if (error) std::filesystem::remove_all(staging, ec);
  return error;
}

void PackRecorder::close() {
  if (taking_) {
    tap_.log().disarm();
    capture_->take();
    taking_ = false;
  }
  if (capture_) capture_->close();
  tap_.log().count_clicks(false);
  segments_.clear();
  sounds_.clear();
  floor_.reset();
  set_open(false);
}

void PackRecorder::set_open(bool open) {
  if (open == open_) return;
  open_ = open;
  tap_.set_quiet(open);
  if (open_changed_) open_changed_(open);
}

}  // namespace sonitap
