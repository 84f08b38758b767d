#include "audio/service/host_audio_service.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <future>
#include <limits>

#include "audio/service/audio_protocol.hpp"
#include "audio/service/base64.hpp"
#include "audio/decode/decode.hpp"
#include "audio/key_sounds/key_sound_table.hpp"
#include "audio/key_sounds/key_voice_node.hpp"
#include "audio/graph/tone.hpp"
#include "audio/wire_tokens.hpp"

namespace sonitap::audio {
namespace {

using Json = nlohmann::ordered_json;

// A number as the page's JSON writes it: whole numbers without a fraction, and 0 for what is
// not finite (JSON has no infinities or NaN).
Json finite(double v) {
  if (!std::isfinite(v)) return 0;
  if (v == std::trunc(v) && std::fabs(v) < 0x1p53) return static_cast<std::int64_t>(v);
  return v;
}

std::string buffer_json(const AudioBuffer& b) {
  return Json{{"length", b.length()},
              {"numberOfChannels", b.channel_count()},
              {"sampleRate", finite(b.sample_rate)},
              {"duration", finite(b.duration())}}
      .dump();
}

// The protocol's word lists are in the order of these enumerations.
ParamId param(const Arguments& a, std::size_t i) { return static_cast<ParamId>(a.word(i)); }

void upload(HostAudioEngine& e, const Arguments& a) {
  const std::uint32_t id = a.id(0), channels = a.id(1), length = a.id(2);
  const double rate = a.number(3);
  auto bytes = base64_decode(a.text);
  if (!bytes || bytes->size() != std::size_t(channels) * length * sizeof(float)) return;
  const int kept = std::min<int>(static_cast<int>(channels), 2);
  auto buffer = std::make_shared<AudioBuffer>(AudioBuffer::silent(kept, length, rate));
  for (int c = 0; c < kept; ++c)
    std::memcpy(buffer->channels[c].data(), bytes->data() + std::size_t(c) * length * sizeof(float),
                std::size_t(length) * sizeof(float));
  e.add_buffer(id, std::move(buffer));
}

// What each command of the protocol does; its arguments arrive checked against the table.
using CommandFn = void (*)(HostAudioEngine&, const Arguments&);
constexpr std::pair<std::string_view, CommandFn> kCommands[] = {
    {"create", [](HostAudioEngine& e, const Arguments& a) { e.create(a.id(0), static_cast<NodeKind>(a.word(1))); }},
    {"connect", [](HostAudioEngine& e, const Arguments& a) { e.connect(a.id(0), a.id(1)); }},
    {"disconnect",
     [](HostAudioEngine& e, const Arguments& a) {
       e.disconnect(a.id(0), a.given[1] ? std::optional(a.id(1)) : std::nullopt);
     }},
    {"set",
     [](HostAudioEngine& e, const Arguments& a) {
       e.automate(a.id(0), param(a, 1), AutomationType::SetValue, static_cast<float>(a.number(2)), 0);
     }},
    {"automate",
     [](HostAudioEngine& e, const Arguments& a) {
       constexpr AutomationType curves[] = {AutomationType::SetValue, AutomationType::LinearRamp,
                                            AutomationType::ExponentialRamp};
       e.automate(a.id(0), param(a, 1), curves[a.word(2)], static_cast<float>(a.number(3)), a.number(4));
     }},
    {"cancel", [](HostAudioEngine& e, const Arguments& a) { e.cancel(a.id(0), param(a, 1), a.number(2)); }},
    {"buffer", [](HostAudioEngine& e, const Arguments& a) { e.set_buffer(a.id(0), a.id(1)); }},
    {"normalize", [](HostAudioEngine& e, const Arguments& a) { e.set_normalize(a.id(0), a.word(1) == 1); }},
    {"waveform", [](HostAudioEngine& e, const Arguments& a) { e.set_waveform(a.id(0), static_cast<Waveform>(a.word(1))); }},
    {"loop", [](HostAudioEngine& e, const Arguments& a) { e.set_loop(a.id(0), a.word(1) == 1); }},
    {"start",
     [](HostAudioEngine& e, const Arguments& a) {
       e.start(a.id(0), a.number(1), a.given[2] ? a.number(2) : 0.0,
               a.given[3] ? a.number(3) : std::numeric_limits<double>::infinity());
     }},
    {"stop", [](HostAudioEngine& e, const Arguments& a) { e.stop(a.id(0), a.number(1)); }},
    {"upload", upload},
    {"tone",
     [](HostAudioEngine& e, const Arguments& a) {
       e.add_buffer(a.id(0), std::make_shared<AudioBuffer>(render_tone(static_cast<Waveform>(a.word(1)),
                                                                       static_cast<float>(a.number(2)),
                                                                       static_cast<float>(a.number(3)), a.number(4),
                                                                       e.sample_rate())));
     }},
    {"release", [](HostAudioEngine& e, const Arguments& a) { e.release(a.id(0)); }},
    {"release-buffer", [](HostAudioEngine& e, const Arguments& a) { e.release_buffer(a.id(0)); }},
};

CommandFn command_fn(std::string_view name) {
  for (const auto& [n, fn] : kCommands)
    if (n == name) return fn;
  return nullptr;
}

}  // namespace

HostAudioService::HostAudioService(ResourceLoader loader, std::unique_ptr<AudioOutput> output, double sample_rate,
                           KeySoundInput* keys, KeyCodeLookup key_codes)
    : loader_(std::move(loader)),
      own_keys_(keys ? nullptr : std::make_unique<KeySoundInput>()),
      keys_(keys ? keys : own_keys_.get()),
      key_codes_(std::move(key_codes)),
      engine_(std::move(output), sample_rate, [this] {
        // The page plays again from the next event on: the host's output is gone.
        keys_->set_engaged(false);
        output_failed_ = true;
        tell_state("suspended");
        retry_wake_.notify_all();
      }) {
  engine_.output().use_wake_signal(keys_->wake_signal());
  engine_.output().on_devices_changed([this](const OutputDevices& devices) {
    std::lock_guard lock(listener_mutex_);
    if (on_devices_) on_devices_(output_devices_json(devices));
  });
}

HostAudioService::~HostAudioService() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  retry_wake_.notify_all();
  if (retry_.joinable()) retry_.join();
  keys_->set_engaged(false);
}

void HostAudioService::set_state_listener(StateFn fn) {
  std::lock_guard lock(listener_mutex_);
  on_state_ = std::move(fn);
}

void HostAudioService::set_devices_listener(DevicesFn fn) {
  std::lock_guard lock(listener_mutex_);
  on_devices_ = std::move(fn);
}

void HostAudioService::tell_state(std::string_view state) {
  std::lock_guard lock(listener_mutex_);
  if (on_state_) on_state_(state);
}

void HostAudioService::set_retry_interval(std::chrono::milliseconds interval) {
  std::lock_guard lock(mutex_);
  retry_interval_ = interval;
}

void HostAudioService::retry_output() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    retry_wake_.wait_for(lock, retry_interval_);
    if (stopping_) break;
    check_output();  // a failed output is stopped here rather than on the server's thread
    if (!wants_running_ || engine_.state() != ContextState::Suspended) continue;
    if (!engine_.resume()) continue;
    update_engagement();
    lock.unlock();
    tell_state("running");
    lock.lock();
  }
}

void HostAudioService::check_output() {
  if (output_failed_.exchange(false)) engine_.output_failed();
}

void HostAudioService::update_engagement() {
  keys_->set_engaged(key_table_capture_ && engine_.state() == ContextState::Running && !output_failed_.load());
}

HostAudioService::Reply HostAudioService::set_key_sounds(std::string_view message) {
  std::lock_guard lock(mutex_);
  check_output();
  if (engine_.state() == ContextState::Closed) return {false, "InvalidStateError: the audio context is closed"};
  KeySoundLookups lookups{[this](std::uint32_t id) { return engine_.buffer(id); }, key_codes_};
  auto parsed = parse_key_sound_table(message, lookups);
  if (auto* error = std::get_if<std::string>(&parsed)) return {false, *error};
  auto table = std::move(std::get<std::unique_ptr<KeySoundTable>>(parsed));
  const bool capture = table->capture;
  engine_.key_voices(keys_->queue());
  const bool routed = engine_.route_key_voices(table->bus);
  engine_.key_voices()->publish(table.release());
  engine_.commit();
  key_table_capture_ = capture && routed;
  update_engagement();
  return {true, Json{{"engaged", keys_->engaged()}}.dump()};
}

HostAudioService::Reply HostAudioService::choose_output(std::string_view message) {
  Tokens head(message);
  const MessageSpec* spec = find_message(head.next());
  const auto args = read_arguments(*spec, head.rest());
  if (!args || !valid_device_name(args->text)) return {false, "invalid output device name"};
  std::lock_guard lock(mutex_);
  engine_.output().choose_device(std::string(args->text));
  return {true, output_devices_json(engine_.output().devices())};
}

HostAudioService::Reply HostAudioService::state_reply() {
  const AudioOutput& output = engine_.output();
  return {true, Json{{"state", state_name(engine_.state())},
                     {"currentTime", finite(engine_.current_time())},
                     {"sampleRate", finite(engine_.sample_rate())},
                     {"baseLatency", finite(kQuantum / engine_.sample_rate())},
                     {"outputLatency", finite(engine_.output_latency())},
                     {"underruns", output.underruns()},
                     {"audibleUnderruns", output.audible_underruns()},
                     {"renderUnderruns", output.render_underruns()},
                     {"rests", output.rests()},
                     {"voicesStarted", engine_.key_voices() ? engine_.key_voices()->voices_started() : 0},
                     {"bufferFrames", output.buffered_frames()}}
                    .dump()};
}

void HostAudioService::handle(std::string_view message, ReplyFn reply) {
  Tokens head(message.substr(0, message.find('\n')));
  const std::string_view verb = head.next();
  const MessageSpec* spec = find_message(verb);
  if (!spec || !spec->request) {
    apply_commands(message);
    reply({true, "null"});
    return;
  }

  if (verb == "keys") return reply(set_key_sounds(message));
  if (verb == "output") return reply(choose_output(message));
  if (verb == "outputs") {
    std::lock_guard lock(mutex_);
    return reply({true, output_devices_json(engine_.output().devices())});
  }

  if (verb == "load" || verb == "decode") {
    const auto args = read_arguments(*spec, head.rest());
    if (!args) return reply({false, "invalid request"});
    const auto id = std::optional(args->id(0));
    const std::string_view arg = args->text;
    std::vector<std::uint8_t> bytes;
    if (verb == "decode") {
      auto decoded = base64_decode(arg);
      if (!decoded) return reply({false, "Unable to decode audio data"});
      bytes = std::move(*decoded);
      decode_async(*id, std::move(bytes), std::move(reply));
      return;
    }
    // The look-up itself may read a compressed table: do it on the worker too.
    worker_.post([this, id = *id, path = std::string(arg), reply = std::move(reply)]() mutable {
      std::optional<std::vector<std::uint8_t>> data;
      if (!path.empty() && path.front() == '/' && loader_) data = loader_(path);
      if (!data) return reply({false, "HTTP 404"});
      decode_async(id, std::move(*data), std::move(reply));
    });
    return;
  }

  Reply r;
  {
    std::lock_guard lock(mutex_);
    check_output();
    if (verb == "open" || verb == "resume") {
      // A page that opens a context starts from nothing (a reloaded page reuses its ids).
      if (verb == "open") engine_.reset();
      if (engine_.state() == ContextState::Closed) {
        r = {false, "InvalidStateError: the audio context is closed"};
      } else if (!engine_.resume() && verb == "resume") {
        r = {false, "Unable to start the audio output"};
      } else {
        r = state_reply();
      }
    } else {
      if (verb == "suspend") engine_.suspend();
      if (verb == "close") engine_.close();
      r = state_reply();
    }
    // A reopened page sends its table again; until then the page plays.
    if (verb == "open") key_table_capture_ = false;
    update_engagement();
    if (verb == "open" || verb == "resume") wants_running_ = engine_.state() != ContextState::Closed;
    if (verb == "suspend" || verb == "close") wants_running_ = false;
    if (wants_running_ && engine_.state() != ContextState::Running && !retry_.joinable())
      retry_ = std::thread([this] { retry_output(); });
  }
  reply(std::move(r));
}

void HostAudioService::decode_async(std::uint32_t buffer_id, std::vector<std::uint8_t> bytes, ReplyFn reply) {
  worker_.post([this, buffer_id, bytes = std::move(bytes), reply = std::move(reply)] {
    const double rate = [this] {
      std::lock_guard lock(mutex_);
      return engine_.sample_rate();
    }();
    auto result = decode_audio(bytes, rate);
    if (auto* error = std::get_if<std::string>(&result)) return reply({false, "Unable to decode audio data: " + *error});
    auto buffer = std::make_shared<const AudioBuffer>(std::move(std::get<AudioBuffer>(result)));
    std::string json = buffer_json(*buffer);
    {
      std::lock_guard lock(mutex_);
      engine_.add_buffer(buffer_id, std::move(buffer));
    }
    reply({true, std::move(json)});
  });
}

HostAudioService::Reply HostAudioService::handle_and_wait(std::string_view message) {
  std::promise<Reply> promise;
  auto future = promise.get_future();
  handle(message, [&promise](Reply r) { promise.set_value(std::move(r)); });
  return future.get();
}

void HostAudioService::apply_commands(std::string_view message) {
  std::lock_guard lock(mutex_);
  check_output();
  if (engine_.state() == ContextState::Closed) return;
  while (!message.empty()) {
    const std::size_t end = message.find('\n');
    apply_line(message.substr(0, end));
    message.remove_prefix(end == std::string_view::npos ? message.size() : end + 1);
  }
  engine_.commit();
}

void HostAudioService::apply_line(std::string_view line) {
  Tokens t(line);
  const std::string_view name = t.next();
  const MessageSpec* spec = find_message(name);
  if (!spec || spec->request) return;
  const CommandFn apply = command_fn(name);
  const auto args = read_arguments(*spec, t.rest());
  if (apply && args) apply(engine_, *args);
}

std::vector<std::string> unhandled_audio_commands() {
  std::vector<std::string> missing;
  for (const MessageSpec& spec : audio_protocol())
    if (!spec.request && !command_fn(spec.name)) missing.push_back(spec.name);
  for (const auto& [name, fn] : kCommands)
    if (const MessageSpec* spec = find_message(name); !spec || spec->request) missing.emplace_back(name);
  return missing;
}

}  // namespace sonitap::audio
