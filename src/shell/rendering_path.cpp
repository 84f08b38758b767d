#include "shell/rendering_path.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace sonitap::shell {

namespace {

bool contains_ignoring_case(std::string_view text, std::string_view word) {
  const auto lower = [](unsigned char c) { return std::tolower(c); };
  return std::search(text.begin(), text.end(), word.begin(), word.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

// Renderer names of CPU rasterisers: Mesa's (llvmpipe, softpipe, swrast reports itself as
// "Software Rasterizer"), Google's SwiftShader, and the WARP device behind WSL's D3D12.
constexpr std::array kSoftwareRenderers{
    std::string_view{"llvmpipe"},          std::string_view{"softpipe"},
    std::string_view{"swrast"},            std::string_view{"software rasterizer"},
    std::string_view{"swiftshader"},       std::string_view{"basic render driver"},
};

}  // namespace

bool is_software_renderer(std::string_view gl_renderer) {
  return std::any_of(kSoftwareRenderers.begin(), kSoftwareRenderers.end(),
                     [&](std::string_view name) { return contains_ignoring_case(gl_renderer, name); });
}

RenderingPath choose_rendering_path(const GraphicsFacts& facts, bool transparent) {
  if (transparent) return RenderingPath::Accelerated;
  // Without a GPU device whatever GL there is runs on the CPU; with one that gives no
  // usable context, compositing would have nothing to run on either.
  if (!facts.gpu_device || !facts.gl_renderer || facts.gl_renderer->empty()) return RenderingPath::Software;
  return is_software_renderer(*facts.gl_renderer) ? RenderingPath::Software : RenderingPath::Accelerated;
}

}  // namespace sonitap::shell
