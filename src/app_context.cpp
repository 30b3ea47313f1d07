#include "app_context.hpp"

namespace dosiris {

namespace {

constexpr AppIdentity identity{
    .product_name = "dosiris",
    .version = "1.0.0",
    .identifier = "com.dosiris.desktop",
};

constexpr PackageInfo package{
    .name = "dosiris",
    .version = {1, 0, 0},
    .description = "Dosiris",
};

constexpr WindowConfig main_window{
    .label = "main",
    .start_document = "/index.html",
    .title = "Dosiris",
    .content_width = 1280,
    .content_height = 800,
    .resizable = true,
    .centered = false,
    .maximized = false,
    .fullscreen = false,
    .decorations = true,
    .visible = true,
    .zoom_keys = false,
    .file_drop = false,
    .dev_tools = false,
};

constexpr std::string_view origin = "dosiris://localhost";

constexpr AccessGrant grants[] = {
    {.window_label = "main", .origin = origin, .operations = {}},
};

constexpr WindowIcon icon{
    .icon_name = "com.dosiris.desktop",
    .fallback_dir_from_exe = "icons",
};

}  // namespace

std::expected<AppContext, std::string> build_app_context() {
  return AppContext{
      .identity = identity,
      .package = package,
      .window = main_window,
      .private_origin = origin,
      .grants = grants,
      .icon = icon,
      .files = embedded_files(),
  };
}

}  // namespace dosiris
