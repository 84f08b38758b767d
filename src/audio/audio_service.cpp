#include "audio/audio_service.hpp"

#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <future>
#include <limits>

#include "audio/base64.hpp"
#include "audio/decode.hpp"
#include "audio/key_sound_table.hpp"
#include "audio/key_voice_node.hpp"
#include "audio/tone.hpp"
#include "audio/wire_tokens.hpp"

namespace sonitap::audio {
namespace {

constexpr std::size_t kMaxBufferFrames = 768000 * 600;  // ten minutes at the highest rate

std::optional<ParamId> to_param(std::string_view t) {
  if (t == "gain") return ParamId::Gain;
  if (t == "pan") return ParamId::Pan;
  if (t == "playbackRate") return ParamId::PlaybackRate;
  if (t == "detune") return ParamId::Detune;
  if (t == "frequency") return ParamId::Frequency;
  return std::nullopt;
}

std::optional<NodeKind> to_kind(std::string_view t) {
  if (t == "gain") return NodeKind::Gain;
  if (t == "pan") return NodeKind::Panner;
  if (t == "conv") return NodeKind::Convolver;
  if (t == "osc") return NodeKind::Oscillator;
  if (t == "src") return NodeKind::BufferSource;
  if (t == "sink") return NodeKind::Silent;
  return std::nullopt;
}

std::optional<Waveform> to_waveform(std::string_view t) {
  if (t == "sine") return Waveform::Sine;
  if (t == "square") return Waveform::Square;
  if (t == "sawtooth") return Waveform::Sawtooth;
  if (t == "triangle") return Waveform::Triangle;
  return std::nullopt;
}

std::string number(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : "0";
}

std::string buffer_json(const AudioBuffer& b) {
  return "{\"length\":" + std::to_string(b.length()) + ",\"numberOfChannels\":" + std::to_string(b.channel_count()) +
         ",\"sampleRate\":" + number(b.sample_rate) + ",\"duration\":" + number(b.duration()) + "}";
}

bool is_request(std::string_view verb) {
  return verb == "open" || verb == "resume" || verb == "suspend" || verb == "close" || verb == "time" ||
         verb == "load" || verb == "decode" || verb == "keys";
}

}  // namespace

AudioService::AudioService(ResourceLoader loader, std::unique_ptr<AudioOutput> output, double sample_rate,
                           KeySoundInput* keys, KeyCodeLookup key_codes)
    : loader_(std::move(loader)),
      own_keys_(keys ? nullptr : std::make_unique<KeySoundInput>()),
      keys_(keys ? keys : own_keys_.get()),
      key_codes_(std::move(key_codes)),
      engine_(std::move(output), sample_rate, [this] {
        // The page plays again from the next event on: the host's output is gone.
        keys_->set_engaged(false);
        output_failed_ = true;
        std::lock_guard lock(listener_mutex_);
        if (on_state_) on_state_("suspended");
      }) {}

AudioService::~AudioService() { keys_->set_engaged(false); }

void AudioService::set_state_listener(StateFn fn) {
  std::lock_guard lock(listener_mutex_);
  on_state_ = std::move(fn);
}

void AudioService::check_output() {
  if (output_failed_.exchange(false)) engine_.output_failed();
}

void AudioService::update_engagement() {
  keys_->set_engaged(key_table_capture_ && engine_.state() == ContextState::Running && !output_failed_.load());
}

AudioService::Reply AudioService::set_key_sounds(std::string_view message) {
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
  return {true, keys_->engaged() ? "{\"engaged\":true}" : "{\"engaged\":false}"};
}

AudioService::Reply AudioService::state_reply() {
  return {true, "{\"state\":\"" + std::string(state_name(engine_.state())) +
                    "\",\"currentTime\":" + number(engine_.current_time()) +
                    ",\"sampleRate\":" + number(engine_.sample_rate()) +
                    ",\"baseLatency\":" + number(kQuantum / engine_.sample_rate()) +
                    ",\"outputLatency\":" + number(engine_.output_latency()) +
                    ",\"underruns\":" + std::to_string(engine_.output().underruns()) +
                    ",\"audibleUnderruns\":" + std::to_string(engine_.output().audible_underruns()) +
                    ",\"bufferFrames\":" + std::to_string(engine_.output().buffered_frames()) + "}"};
}

void AudioService::handle(std::string_view message, ReplyFn reply) {
  Tokens head(message.substr(0, message.find('\n')));
  const std::string_view verb = head.next();
  if (!is_request(verb)) {
    apply_commands(message);
    reply({true, "null"});
    return;
  }

  if (verb == "keys") return reply(set_key_sounds(message));

  if (verb == "load" || verb == "decode") {
    const auto id = to_id(head.next());
    const std::string_view arg = head.rest();
    if (!id || *id == 0 || arg.empty()) return reply({false, "invalid request"});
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
  }
  reply(std::move(r));
}

void AudioService::decode_async(std::uint32_t buffer_id, std::vector<std::uint8_t> bytes, ReplyFn reply) {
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

AudioService::Reply AudioService::handle_and_wait(std::string_view message) {
  std::promise<Reply> promise;
  auto future = promise.get_future();
  handle(message, [&promise](Reply r) { promise.set_value(std::move(r)); });
  return future.get();
}

void AudioService::apply_commands(std::string_view message) {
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

void AudioService::apply_line(std::string_view line) {
  Tokens t(line);
  const std::string_view op = t.next();
  const auto id = to_id(t.next());
  if (!id) return;
  if (op == "n") {
    if (auto kind = to_kind(t.next())) engine_.create(*id, *kind);
  } else if (op == "c") {
    if (auto to = to_id(t.next())) engine_.connect(*id, *to);
  } else if (op == "x") {
    const std::string_view to = t.next();
    if (to.empty()) engine_.disconnect(*id, std::nullopt);
    else if (auto target = to_id(to)) engine_.disconnect(*id, *target);
  } else if (op == "v") {
    const auto param = to_param(t.next());
    const auto value = to_number(t.next());
    if (param && value) engine_.automate(*id, *param, AutomationType::SetValue, static_cast<float>(*value), 0);
  } else if (op == "a") {
    const auto param = to_param(t.next());
    const std::string_view kind = t.next();
    const auto value = to_number(t.next());
    const auto delay = to_number(t.next());
    if (!param || !value || !delay) return;
    const AutomationType type = kind == "l" ? AutomationType::LinearRamp
                                : kind == "e" ? AutomationType::ExponentialRamp
                                              : AutomationType::SetValue;
    if (kind != "s" && kind != "l" && kind != "e") return;
    engine_.automate(*id, *param, type, static_cast<float>(*value), *delay);
  } else if (op == "k") {
    const auto param = to_param(t.next());
    const auto delay = to_number(t.next());
    if (param && delay) engine_.cancel(*id, *param, *delay);
  } else if (op == "b") {
    if (auto buffer = to_id(t.next())) engine_.set_buffer(*id, *buffer);
  } else if (op == "z") {
    engine_.set_normalize(*id, t.next() != "0");
  } else if (op == "w") {
    if (auto type = to_waveform(t.next())) engine_.set_waveform(*id, *type);
  } else if (op == "s") {
    const auto delay = to_number(t.next());
    const std::string_view off = t.next();
    const std::string_view dur = t.next();
    const double offset = off.empty() ? 0.0 : to_number(off).value_or(0.0);
    const double duration = dur.empty() ? std::numeric_limits<double>::infinity()
                                        : to_number(dur).value_or(std::numeric_limits<double>::infinity());
    if (delay) engine_.start(*id, *delay, offset, duration);
  } else if (op == "t") {
    if (auto delay = to_number(t.next())) engine_.stop(*id, *delay);
  } else if (op == "r") {
    engine_.release(*id);
  } else if (op == "rb") {
    engine_.release_buffer(*id);
  } else if (op == "tone") {
    const auto type = to_waveform(t.next());
    const auto frequency = to_number(t.next());
    const auto peak = to_number(t.next());
    const auto seconds = to_number(t.next());
    if (!type || !frequency || !peak || !seconds || *id == 0) return;
    if (!(*frequency > 0 && *frequency <= 22050) || !(*peak >= 0 && *peak <= 1) || !(*seconds > 0 && *seconds <= 1))
      return;
    engine_.add_buffer(*id, std::make_shared<AudioBuffer>(render_tone(*type, static_cast<float>(*frequency),
                                                                      static_cast<float>(*peak), *seconds,
                                                                      engine_.sample_rate())));
  } else if (op == "u") {
    const auto channels = to_id(t.next());
    const auto length = to_id(t.next());
    const auto rate = to_number(t.next());
    if (!channels || !length || !rate || *id == 0) return;
    if (*channels < 1 || *channels > 32 || *length > kMaxBufferFrames || *rate < 3000 || *rate > 768000) return;
    auto bytes = base64_decode(t.next());
    if (!bytes || bytes->size() != std::size_t(*channels) * *length * sizeof(float)) return;
    const int kept = std::min<int>(static_cast<int>(*channels), 2);
    auto buffer = std::make_shared<AudioBuffer>(AudioBuffer::silent(kept, *length, *rate));
    for (int c = 0; c < kept; ++c)
      std::memcpy(buffer->channels[c].data(), bytes->data() + std::size_t(c) * *length * sizeof(float),
                  std::size_t(*length) * sizeof(float));
    engine_.add_buffer(*id, std::move(buffer));
  }
}

}  // namespace sonitap::audio
