/*
 * Asks EGL for the GL_RENDERER string of a short-lived OpenGL ES context, and judges from such a
 * string whether drawing is done in software. read_gl_renderer() tries the default display, then
 * the surfaceless platform, each through its own EglProbe, whose destructor undoes the EGL state.
 * The judging half makes no EGL call and takes whatever string it is given.
 */
#include "gtk/gl_renderer.hpp"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace dosiris::gtk {

namespace {

bool contains_ignoring_case(std::string_view text, std::string_view part) {
  // std::tolower is undefined for negative values, which a plain char above 127 may have, hence
  // the cast.
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  return std::ranges::search(text, part, {}, lower, lower).begin() != text.end();
}

// Owns an initialised display and, once made, the context current on it.
class EglProbe {
 public:
  explicit EglProbe(EGLDisplay display) : display_(display) {
    // A failed initialisation folds into EGL_NO_DISPLAY, so renderer() and the destructor test one
    // state.
    if (display_ != EGL_NO_DISPLAY && eglInitialize(display_, nullptr, nullptr) == EGL_FALSE) display_ = EGL_NO_DISPLAY;
  }
  EglProbe(const EglProbe&) = delete;
  EglProbe& operator=(const EglProbe&) = delete;
  ~EglProbe() {
    if (display_ == EGL_NO_DISPLAY) return;
    if (context_ != EGL_NO_CONTEXT) {
      // A context still current is only marked for deletion, so it is released first.
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display_, context_);
    }
    eglTerminate(display_);
  }

  std::optional<std::string> renderer() {
    if (display_ == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_ES_API) == EGL_FALSE) return std::nullopt;
    EGLConfig config = nullptr;
    // With this extension a null config is valid; otherwise a real one must be chosen.
    if (!epoxy_has_egl_extension(display_, "EGL_KHR_no_config_context")) {
      constexpr std::array<EGLint, 3> wanted{EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
      EGLint found = 0;
      // eglChooseConfig succeeds even when nothing matches, so found is checked too.
      if (eglChooseConfig(display_, wanted.data(), &config, 1, &found) == EGL_FALSE || found == 0) return std::nullopt;
    }
    constexpr std::array<EGLint, 3> attributes{EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, attributes.data());
    if (context_ == EGL_NO_CONTEXT ||
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_FALSE) {
      return std::nullopt;
    }
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Copied because the string belongs to the context, which goes with the probe.
    return name != nullptr ? std::optional<std::string>(name) : std::nullopt;
  }

 private:
  EGLDisplay display_;
  EGLContext context_ = EGL_NO_CONTEXT;
};

// The display server's own EGL first: it is the one the web process renders through, whatever
// the vendor (a proprietary driver offers no Mesa platform, and Mesa's surfaceless platform would
// then answer with its software rasteriser). Mesa's surfaceless platform only where that fails.
std::optional<std::string> renderer_of(EGLDisplay display) {
  EglProbe probe(display);
  return probe.renderer();
}

std::optional<std::string> surfaceless_renderer() {
  // Asked of EGL_NO_DISPLAY, these are client extensions, known before any display exists.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless") ||
      !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base")) {
    return std::nullopt;
  }
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  return display != EGL_NO_DISPLAY ? renderer_of(display) : std::nullopt;
}

}  // namespace

bool is_software_renderer(std::string_view gl_renderer) {
  constexpr std::array<std::string_view, 4> software{"llvmpipe", "softpipe", "swiftshader", "software rasterizer"};
  // A blank name matches none of the list and would otherwise pass for hardware.
  if (gl_renderer.find_first_not_of(" \t") == std::string_view::npos) return true;
  return std::ranges::any_of(software, [&](std::string_view name) { return contains_ignoring_case(gl_renderer, name); });
}

std::optional<std::string> read_gl_renderer() {
  if (!epoxy_has_egl()) return std::nullopt;
  // Any name ends the search, even a software one.
  if (auto name = renderer_of(eglGetDisplay(EGL_DEFAULT_DISPLAY))) return name;
  return surfaceless_renderer();
}

}  // namespace dosiris::gtk
