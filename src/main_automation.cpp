// Test build of the program: the shipped host plus what tests and benchmarks need. Never
// installed. Options and environment variables below exist in this build only:
//
//   --automation                  accept WebDriver sessions (WebKitWebDriver passes it)
//   DOSIRIS_TEST_DOWNLOAD_DIR     save every download into this folder, without a dialog
//   DOSIRIS_TEST_SCRIPT           async function body run once after the first page load; its
//                                 result is printed as "dosiris-test-result: <json>"
//   DOSIRIS_TEST_TIMING=1         print "dosiris-timing load|paint <CLOCK_MONOTONIC ns>"
//   DOSIRIS_TEST_MINIMAL_PAGE=1   serve a one-line document instead of the front end
//   DOSIRIS_TEST_HW_ACCEL         "never" or "always": hardware-acceleration policy
//
// Page console lines always go to the standard streams here.
#include "run.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

constexpr std::string_view minimal_page =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Dosiris</title></head><body>Dosiris</body></html>\n";

}  // namespace

int main(int argc, char** argv) {
  dosiris::ShellOptions options;
  options.console_to_stdio = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--automation") {
      options.automation = true;
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
      return 2;
    }
  }
  options.download_dir = env("DOSIRIS_TEST_DOWNLOAD_DIR");
  options.test_script = env("DOSIRIS_TEST_SCRIPT");
  options.report_timing = env("DOSIRIS_TEST_TIMING") == "1";
  if (env("DOSIRIS_TEST_MINIMAL_PAGE") == "1") {
    options.handler = [](std::string_view) {
      return std::optional<dosiris::ServedFile>(dosiris::ServedFile{
          "/index.html", "text/html", std::vector<unsigned char>(minimal_page.begin(), minimal_page.end())});
    };
  }
  if (const auto accel = env("DOSIRIS_TEST_HW_ACCEL")) {
    if (*accel == "always") options.hardware_acceleration = dosiris::HardwareAcceleration::always;
    if (*accel == "never") options.hardware_acceleration = dosiris::HardwareAcceleration::never;
  }
  return dosiris::run(options);
}
