#pragma once

// Whether the machine has a sound card to play through without a sound server: the web
// view's own audio then still reaches the speakers through ALSA. Without one, and without a
// server, nothing the program plays can be heard, and the page says so.

#include <filesystem>

namespace sonitap {

// True when the kernel's list of PCM devices (/proc/asound/pcm: "00-00: name : name :
// playback 1 : capture 1") holds a playback device; false when it holds none or is absent
// (no sound driver at all).
bool sound_card_present(const std::filesystem::path& pcm_list = "/proc/asound/pcm");

}  // namespace sonitap
