#include "app_context.hpp"

namespace dosiris {

namespace {

constexpr AppIdentity identity{
    .identifier = "com.dosiris.desktop",
};

// Everything not named here (resizable, decorated, shown, not maximised) is the toolkit's default.
constexpr WindowConfig main_window{
    .label = "main",
    .start_document = "/index.html",
    .title = "Dosiris",
    .content_width = 1280,
    .content_height = 800,
    .zoom_keys = false,
    .file_drop = true,  // a dropped plan file opens; the file itself is never navigated to
    .dev_tools = false,
};

// Must never change once shipped: the page's stored preferences belong to this origin. Each web
// view answers a different kind: WebKitGTK will not let an application handle http, so there it
// is a custom scheme (which WebKit treats as a secure context); WebView2 intercepts plain http
// under the reserved name localhost, which it treats as a secure context.
#ifdef _WIN32
constexpr std::string_view origin = "http://dosiris.localhost";
#else
constexpr std::string_view origin = "dosiris://localhost";
#endif

constexpr WindowIcon icon{
    .icon_name = "com.dosiris.desktop",
    .fallback_dir_from_exe = "icons",
};

}  // namespace

AppContext build_app_context() {
  return AppContext{
      .identity = identity,
      .window = main_window,
      .private_origin = origin,
      .icon = icon,
      .files = embedded_files(),
      .plan_at_start = std::nullopt,  // run() sets it from the program's argument
  };
}

}  // namespace dosiris
