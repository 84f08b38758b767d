#include "audio/key_sounds/key_sound_input.hpp"

#include "audio/key_sounds/key_voice_node.hpp"

namespace sonitap::audio {

bool KeySoundInput::sound(const capture::InputEvent& event, bool silent) noexcept {
  using Event = capture::InputEvent;
  if (!engaged()) return false;
  KeyInput input;
  switch (event.kind) {
    case Event::Kind::KeyPress:
    case Event::Kind::KeyRelease:
      if (event.virtual_key > 0xFF) return false;
      input.kind = event.kind == Event::Kind::KeyPress ? KeyInput::Kind::KeyDown : KeyInput::Kind::KeyUp;
      input.virtual_key = static_cast<std::uint8_t>(event.virtual_key);
      break;
    case Event::Kind::ButtonPress:
      if (event.button == Event::Button::Left) input.kind = KeyInput::Kind::LeftButton;
      else if (event.button == Event::Button::Right) input.kind = KeyInput::Kind::RightButton;
      else return true;  // other buttons never sound
      break;
    case Event::Kind::ButtonRelease:
      if (event.button == Event::Button::Left) input.kind = KeyInput::Kind::LeftButtonUp;
      else if (event.button == Event::Button::Right) input.kind = KeyInput::Kind::RightButtonUp;
      else return true;
      break;
    case Event::Kind::Wheel:
      // As the page reads the wheel message: a negative turn sounds "up", anything else
      // (a horizontal step travels as a zero turn) "down".
      input.kind = event.delta_y < 0 ? KeyInput::Kind::WheelUp : KeyInput::Kind::WheelDown;
      break;
    case Event::Kind::MouseMove:
      return false;
  }
  input.silent = silent;
  input.time_ns = key_input_clock_ns();
  if (!queue_.push(input)) return false;
  wake_.raise();
  return true;
}

}  // namespace sonitap::audio
