#pragma once

// The input messages sent to the pages: "global-key", "global-mouse" and
// "global-capture-state". Payloads are serialised into a fixed buffer on the stack, keys in
// their fixed order and fields that do not apply left out, then handed to the event
// channel as one string: the listener thread allocates nothing else per event.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "capture/input_event.hpp"
#include "shell/app.hpp"
#include "bridge/event_names.hpp"

namespace sonitap::capture {


enum class KeyMessageType : std::uint8_t { KeyDown, KeyUp };
enum class MouseMessageType : std::uint8_t { MouseDown, MouseUp, MouseMove, Wheel };

// "global-mouse" payload. Only the fields of its type are set; the others stay empty and
// are left out of the JSON object.
struct GlobalMousePayload {
  MouseMessageType type = MouseMessageType::MouseMove;
  std::optional<std::uint8_t> button;     // 1 left, 2 right, 3 middle, 0 any other
  std::optional<std::int64_t> amount;     // |rotation|
  std::optional<std::int64_t> rotation;   // whole vertical notches, forward positive
  std::optional<std::int32_t> direction;  // sign of rotation
  std::optional<double> x;
  std::optional<double> y;
  bool played = false;  // the host has sounded it: written as "played":true

  static GlobalMousePayload button_message(MouseMessageType type, InputEvent::Button button);
  static GlobalMousePayload move_message(double x, double y);
  static GlobalMousePayload wheel_message(std::int64_t notches);
};

// A JSON object under construction in a fixed buffer. Large enough for every payload
// above with all fields at their widest; an overflow marks the text as failed instead of
// cutting it.
class PayloadWriter {
 public:
  void begin() { put('{'); }
  void end() { put('}'); }
  void key(std::string_view name);
  // `value` must need no escaping: every string written here comes from a fixed table.
  void string(std::string_view value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  void boolean(bool value);
  // Always with a fractional part or exponent (812 is written 812.0); not finite → null.
  void number(double value);

  bool ok() const { return !overflow_; }
  std::string_view text() const { return {buffer_, size_}; }

 private:
  void put(char c);
  void put(std::string_view s);

  static constexpr std::size_t kCapacity = 256;
  char buffer_[kCapacity];
  std::size_t size_ = 0;
  bool overflow_ = false;
  bool need_comma_ = false;
};

std::string_view key_message_type_name(KeyMessageType type);
std::string_view mouse_message_type_name(MouseMessageType type);

// The JSON texts, written into `out`. `played` (the host has already sounded the input) adds
// "played":true at the end; otherwise the field is left out.
void write_key_payload(PayloadWriter& out, KeyMessageType type, std::string_view code, bool played = false);
void write_mouse_payload(PayloadWriter& out, const GlobalMousePayload& payload);
void write_capture_state_payload(PayloadWriter& out, bool running);

// Emits "global-key" for a key press or release. A virtual-key code without a web key
// code sends nothing. Returns whether a message was sent without error.
bool emit_key_event(shell::App& app, KeyMessageType type, std::uint16_t virtual_key, bool played = false);

// Emits "global-mouse". Returns whether it was sent without error.
bool emit_mouse_event(shell::App& app, const GlobalMousePayload& payload);

// Emits "global-capture-state" with {"running":running}; the result may be ignored.
bool emit_capture_state(shell::App& app, bool running);

}  // namespace sonitap::capture
