#include "capture/input_messages.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "keys/web_key_codes.hpp"

namespace sonitap::capture {

GlobalMousePayload GlobalMousePayload::button_message(MouseMessageType type,
                                                      InputEvent::Button button) {
  GlobalMousePayload p;
  p.type = type;
  switch (button) {
    case InputEvent::Button::Left: p.button = 1; break;
    case InputEvent::Button::Right: p.button = 2; break;
    case InputEvent::Button::Middle: p.button = 3; break;
    case InputEvent::Button::Other: p.button = 0; break;
  }
  return p;
}

GlobalMousePayload GlobalMousePayload::move_message(double x, double y) {
  GlobalMousePayload p;
  p.type = MouseMessageType::MouseMove;
  p.x = x;
  p.y = y;
  return p;
}

GlobalMousePayload GlobalMousePayload::wheel_message(std::int64_t notches) {
  // |INT64_MIN| has no signed 64-bit value; no wheel turns that far, so clamp rather than
  // overflow.
  const std::int64_t r = std::max(notches, -std::numeric_limits<std::int64_t>::max());
  GlobalMousePayload p;
  p.type = MouseMessageType::Wheel;
  p.amount = r < 0 ? -r : r;
  p.rotation = r;
  p.direction = r > 0 ? 1 : (r < 0 ? -1 : 0);
  return p;
}

void PayloadWriter::put(char c) {
  if (size_ >= kCapacity) {
    overflow_ = true;
    return;
  }
  buffer_[size_++] = c;
}

void PayloadWriter::put(std::string_view s) {
  if (s.size() > kCapacity - size_) {
    overflow_ = true;
    return;
  }
  s.copy(buffer_ + size_, s.size());
  size_ += s.size();
}

void PayloadWriter::key(std::string_view name) {
  if (need_comma_) put(',');
  need_comma_ = true;
  put('"');
  put(name);
  put("\":");
}

void PayloadWriter::string(std::string_view value) {
  put('"');
  put(value);
  put('"');
}

namespace {

// The decimal digits of `value`, in `digits`.
template <typename Integer>
std::string_view decimal(Integer value, char (&digits)[24]) {
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return {digits, static_cast<std::size_t>(result.ptr - digits)};
}

}  // namespace

void PayloadWriter::integer(std::int64_t value) {
  char digits[24];
  put(decimal(value, digits));
}

void PayloadWriter::unsigned_integer(std::uint64_t value) {
  char digits[24];
  put(decimal(value, digits));
}

void PayloadWriter::boolean(bool value) { put(value ? "true" : "false"); }

void PayloadWriter::number(double value) {
  if (!std::isfinite(value)) {
    put("null");
    return;
  }
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
  put(text);
  // Shortest form drops ".0" from whole numbers; receivers expect a visibly fractional
  // number for coordinates.
  if (text.find_first_of(".e") == std::string_view::npos) put(".0");
}

std::string_view key_message_type_name(KeyMessageType type) {
  return type == KeyMessageType::KeyDown ? "keydown" : "keyup";
}

std::string_view mouse_message_type_name(MouseMessageType type) {
  switch (type) {
    case MouseMessageType::MouseDown: return "mousedown";
    case MouseMessageType::MouseUp: return "mouseup";
    case MouseMessageType::MouseMove: return "mousemove";
    case MouseMessageType::Wheel: return "wheel";
  }
  return "mousemove";
}

void write_key_payload(PayloadWriter& out, KeyMessageType type, std::string_view code, bool played) {
  out.begin();
  out.key("type");
  out.string(key_message_type_name(type));
  out.key("code");
  out.string(code);
  // The pages name keys by "code" alone; no numeric key code is ever sent.
  out.key("keycode");
  out.integer(-1);
  out.key("rawcode");
  out.integer(-1);
  if (played) {
    out.key("played");
    out.boolean(true);
  }
  out.end();
}

void write_mouse_payload(PayloadWriter& out, const GlobalMousePayload& payload) {
  out.begin();
  out.key("type");
  out.string(mouse_message_type_name(payload.type));
  if (payload.button) {
    out.key("button");
    out.integer(*payload.button);
  }
  if (payload.amount) {
    out.key("amount");
    out.integer(*payload.amount);
  }
  if (payload.rotation) {
    out.key("rotation");
    out.integer(*payload.rotation);
  }
  if (payload.direction) {
    out.key("direction");
    out.integer(*payload.direction);
  }
  if (payload.x) {
    out.key("x");
    out.number(*payload.x);
  }
  if (payload.y) {
    out.key("y");
    out.number(*payload.y);
  }
  if (payload.played) {
    out.key("played");
    out.boolean(true);
  }
  out.end();
}

void write_capture_state_payload(PayloadWriter& out, bool running) {
  out.begin();
  out.key("running");
  out.boolean(running);
  out.end();
}

namespace {

bool emit_written(shell::App& app, std::string_view event, const PayloadWriter& out) {
  if (!out.ok()) return false;
  return app.emit(event, std::string(out.text()));
}

}  // namespace

bool emit_key_event(shell::App& app, KeyMessageType type, std::uint16_t virtual_key, bool played) {
  const auto code = keys::web_key_code(virtual_key);
  if (!code) return false;
  PayloadWriter out;
  write_key_payload(out, type, *code, played);
  return emit_written(app, kGlobalKeyEvent, out);
}

bool emit_mouse_event(shell::App& app, const GlobalMousePayload& payload) {
  PayloadWriter out;
  write_mouse_payload(out, payload);
  return emit_written(app, kGlobalMouseEvent, out);
}

bool emit_capture_state(shell::App& app, bool running) {
  PayloadWriter out;
  write_capture_state_payload(out, running);
  return emit_written(app, kGlobalCaptureStateEvent, out);
}

}  // namespace sonitap::capture
