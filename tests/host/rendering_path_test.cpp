// The web view's rendering path: plain painting of opaque windows wherever GL runs on the
// CPU; accelerated compositing on a real GPU and for transparent windows.

#include "shell/rendering_path.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sonitap::shell {
namespace {

struct Case {
  const char* name;
  bool gpu_device;
  std::optional<std::string> gl_renderer;
  RenderingPath expected;
};

class RenderingPathChoice : public testing::TestWithParam<Case> {};

TEST_P(RenderingPathChoice, FollowsTheRenderer) {
  const Case& c = GetParam();
  EXPECT_EQ(choose_rendering_path({c.gpu_device, c.gl_renderer}), c.expected);
}

constexpr auto kSoftware = RenderingPath::Software;
constexpr auto kAccelerated = RenderingPath::Accelerated;

INSTANTIATE_TEST_SUITE_P(
    Machines, RenderingPathChoice,
    testing::Values(
        Case{"NoGpuNoGl", false, std::nullopt, kSoftware},
        Case{"NoGpuLlvmpipe", false, "llvmpipe (LLVM 15.0.6, 256 bits)", kSoftware},
        Case{"NoGpuButAGpuName", false, "AMD Radeon RX 6600", kSoftware},
        Case{"GpuWithoutContext", true, std::nullopt, kSoftware},
        Case{"GpuEmptyName", true, "", kSoftware},
        Case{"GpuDriverMissingLlvmpipe", true, "llvmpipe (LLVM 15.0.6, 256 bits)", kSoftware},
        Case{"Softpipe", true, "softpipe", kSoftware},
        Case{"Swrast", true, "Software Rasterizer", kSoftware},
        Case{"SwiftShader", true, "Google SwiftShader", kSoftware},
        Case{"WslWarp", true, "D3D12 (Microsoft Basic Render Driver)", kSoftware},
        Case{"RadeonBuiltWithLlvm", true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
             kAccelerated},
        Case{"IntelMesa", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", kAccelerated},
        Case{"Nvidia", true, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", kAccelerated},
        Case{"VirglHostGpu", true, "virgl (AMD Radeon RX 6600)", kAccelerated}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RenderingPathChoice, TransparentWindowsKeepCompositingEverywhere) {
  for (const GraphicsFacts& facts : {GraphicsFacts{false, std::nullopt}, GraphicsFacts{true, "llvmpipe"},
                                     GraphicsFacts{true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}}) {
    EXPECT_EQ(choose_rendering_path(facts, /*transparent=*/true), RenderingPath::Accelerated);
  }
}

}  // namespace
}  // namespace sonitap::shell
