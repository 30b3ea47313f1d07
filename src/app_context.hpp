// The constant application context: identity, window configuration, window icon and the
// embedded-file table. It knows nothing of the toolkit.
#pragma once

#include "embedded_files.hpp"
#include "plan_at_start.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dosiris {

struct AppIdentity {
  // Names the web view's profile folder and the desktop entry: changing it loses the stored
  // settings.
  std::string_view identifier;
};

struct WindowConfig {
  std::string_view label;
  std::string_view start_document;  // path under the private origin
  std::string_view title;
  int content_width;
  int content_height;
  bool zoom_keys;  // page zoom by keyboard or Ctrl + wheel
  bool file_drop;  // a dropped file reaches the page (as a plan to open)
  bool dev_tools;
};

struct WindowIcon {
  std::string_view icon_name;              // looked up in the icon theme
  std::string_view fallback_dir_from_exe;  // icon folder next to a build-tree executable
};

struct AppContext {
  AppIdentity identity;
  WindowConfig window;
  std::string_view private_origin;  // scheme://host, without the trailing "/"; one per backend
  WindowIcon icon;
  std::span<const EmbeddedFile> files;
  // The plan file the program was started with, if any; the shell hands it to the page once.
  std::optional<PlanAtStart> plan_at_start;
};

// Builds the context from the constant tables; nothing in it can fail.
AppContext build_app_context();

}  // namespace dosiris
