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

// Keeps the sound libraries of the web view's audio from writing to stderr at every start
// without a sound server: GStreamer may play through OpenAL, which logs each back end it
// fails to open, and whose ALSA and sndio back ends print their own errors when there is
// no device. OpenAL's log is switched off, and without a playback device (nothing could be
// heard anyway) it plays into its silent back end. Settings the user made are kept. Call
// before any thread starts and before the web view does (its processes inherit them).
void quiet_web_view_sound_libraries(const std::filesystem::path& pcm_list = "/proc/asound/pcm");

}  // namespace sonitap
