#include "gtk/gl_renderer.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct RendererCase {
  std::string_view renderer;
  bool software;
};

// GL_RENDERER strings as drivers report them.
constexpr RendererCase cases[] = {
    {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {"softpipe", true},
    {"Google SwiftShader", true},
    {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
    {"Software Rasterizer", true},
    {"Mesa OffScreen software rasterizer", true},
    {"LLVMPIPE (LLVM 12.0.0, 128 bits)", true},
    {"", true},
    {"   ", true},
    {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
    {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
    {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
    {"virgl (Intel(R) UHD Graphics 620)", false},
    {"Apple M1", false},
};

TEST(GlRenderer, SoftwareRasterisersAndNoRendererAreSoftware) {
  for (const auto& c : cases) {
    EXPECT_EQ(dosiris::gtk::is_software_renderer(c.renderer), c.software) << '"' << c.renderer << '"';
  }
}

}  // namespace
