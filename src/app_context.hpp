// The constant application context: identity, window configuration, package information,
// access grants, window icon and the embedded-file table. It knows nothing of the toolkit.
#pragma once

#include "embedded_files.hpp"

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace dosiris {

struct AppIdentity {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // also names the web view's profile folder
};

struct SemanticVersion {
  int major;
  int minor;
  int patch;
};

struct PackageInfo {
  std::string_view name;
  SemanticVersion version;
  std::string_view description;
};

struct WindowConfig {
  std::string_view label;
  std::string_view start_document;  // path under the private origin
  std::string_view title;
  int content_width;
  int content_height;
  bool resizable;
  bool centered;
  bool maximized;
  bool fullscreen;
  bool decorations;
  bool visible;
  bool zoom_keys;    // page zoom by keyboard or Ctrl + wheel
  bool file_drop;    // let a dropped file reach the page
  bool dev_tools;
};

// What a page may call natively. The front end calls nothing, so no grant lists an operation.
struct AccessGrant {
  std::string_view window_label;
  std::string_view origin;
  std::span<const std::string_view> operations;
};

struct WindowIcon {
  std::string_view icon_name;              // looked up in the icon theme
  std::string_view fallback_dir_from_exe;  // icon folder next to a build-tree executable
};

struct AppContext {
  AppIdentity identity;
  PackageInfo package;
  WindowConfig window;
  std::string_view private_origin;  // scheme://host, without the trailing "/"
  std::span<const AccessGrant> grants;
  WindowIcon icon;
  std::span<const EmbeddedFile> files;
};

// Builds the context from the constant tables; the error is the builder's own report.
std::expected<AppContext, std::string> build_app_context();

}  // namespace dosiris
