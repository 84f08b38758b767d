#pragma once

// How a web view draws. On a software GL renderer (no GPU, or only Mesa's llvmpipe,
// softpipe or swrast) the web engine's accelerated compositing redraws every layer of the
// window on the CPU for each frame, while its plain painting redraws only what changed;
// measured on a machine without a GPU, the plain path was several times cheaper for an
// opaque window, so it is chosen there. A transparent window is the exception: plain
// painting redraws it through the toolkit's transparent surface at every change, and the
// floating keyboard's full-screen overlay measured about half as costly with compositing
// while the pointer moved. A real GPU keeps accelerated compositing everywhere.

#include <optional>
#include <string>
#include <string_view>

namespace sonitap::shell {

enum class RenderingPath {
  Software,     // no hardware acceleration: the web engine paints changed areas only
  Accelerated,  // accelerated compositing on the GPU
};

// What the host could find out about the machine's graphics.
struct GraphicsFacts {
  bool gpu_device = false;                 // a GPU device node exists (/dev/dri/renderD*, /dev/nvidia0)
  std::optional<std::string> gl_renderer;  // the GL renderer string, when a context could be made
};

// Whether a GL renderer string names a renderer that draws on the CPU.
bool is_software_renderer(std::string_view gl_renderer);

// The path for one window; `transparent` for a window whose page shows what lies under it.
RenderingPath choose_rendering_path(const GraphicsFacts& facts, bool transparent = false);

}  // namespace sonitap::shell
