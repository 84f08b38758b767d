#pragma once

namespace sonitap::audio {

// Says on stderr, once for the life of the process, that no sound server was found: the
// output tries again every few seconds, and each failed try stays silent.
void tell_no_sound_server_once();

}  // namespace sonitap::audio
