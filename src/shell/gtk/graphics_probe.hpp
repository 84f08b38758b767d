#pragma once

#include "shell/rendering_path.hpp"

namespace sonitap::shell {

// What this machine's graphics are: whether a GPU device exists and, only then, the GL
// renderer an EGL context gets (a few milliseconds; skipped without a GPU device).
GraphicsFacts probe_graphics();

}  // namespace sonitap::shell
