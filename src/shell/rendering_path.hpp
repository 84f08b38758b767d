#pragma once

// How the web view draws. On a software GL renderer (no GPU, or only Mesa's llvmpipe,
// softpipe or swrast) the web engine's accelerated compositing redraws every layer of the
// window on the CPU for each frame, while its plain painting redraws only what changed;
// measured on a machine without a GPU, the plain path was several times cheaper, so it is
// chosen there. A real GPU keeps accelerated compositing.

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

RenderingPath choose_rendering_path(const GraphicsFacts& facts);

}  // namespace sonitap::shell
