#pragma once

#include <sys/types.h>

namespace sonitap::audio {

// Asks for real-time scheduling of thread `tid` of this process: first directly
// (SCHED_FIFO, allowed to privileged processes), then through RealtimeKit on the system
// bus, as desktop audio clients do. Blocks for the D-Bus round trips, so it must not run on
// the thread in question. False, quietly, when neither is allowed.
bool make_thread_realtime(pid_t tid, int priority);

}  // namespace sonitap::audio
