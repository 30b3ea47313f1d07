// Which OpenGL renderer the machine offers, read once at start: the web view's hardware
// acceleration is worth having only on a real GPU. On a software rasteriser, WebKit's
// accelerated path paints slower than its plain one and costs more memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dosiris::gtk {

// True for a software rasteriser (llvmpipe, softpipe, SwiftShader, Mesa's "Software
// Rasterizer") and for no renderer at all (empty); false for anything else.
bool is_software_renderer(std::string_view gl_renderer);

// GL_RENDERER of an OpenGL ES context made through EGL without a window, or nothing when no
// context can be made (no EGL, no driver).
std::optional<std::string> read_gl_renderer();

}  // namespace dosiris::gtk
