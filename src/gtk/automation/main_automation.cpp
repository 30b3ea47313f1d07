// Test build of the program: the shipped host plus what tests and benchmarks need. Never
// installed, and the only build that reads these. Options and environment variables:
//
//   --automation                  accept WebDriver sessions (WebKitWebDriver passes it)
//   PLAN                          a plan file to open at start, as the shipped program takes it
//   DOSIRIS_TEST_DOWNLOAD_DIR     save every download into this folder, without a dialog
//   DOSIRIS_TEST_PRINT_PDF        print every print request of the page into this PDF file, without
//                                 a dialog (complete once it appears; errors in <file>.failed); a
//                                 page under WebDriver asks through the message handler dosirisPrint
//   DOSIRIS_TEST_SCRIPT           async function body run once after the first page load; its
//                                 result is printed as "dosiris-test-result: <json>"
//   DOSIRIS_TEST_TIMING=1         print "dosiris-timing load|paint <CLOCK_MONOTONIC ns>"
//   DOSIRIS_TEST_MINIMAL_PAGE=1   serve a one-line document instead of the front end
//   DOSIRIS_TEST_HW_ACCEL         "never" or "always": hardware-acceleration policy
//   DOSIRIS_TEST_REDUCED_MOTION=1 turn GTK's "enable animations" setting off, which the page sees
//                                 as prefers-reduced-motion: reduce
//   DOSIRIS_TEST_FORCED_COLLECTION=1 give the page dosirisCollectGarbage(): WebKit's release under
//                                 memory pressure and a full synchronous garbage collection (the
//                                 module in test-web-extensions/)
//
// Page console lines always go to the standard streams here.
#include "gtk/automation/automation_extension.hpp"
#include "run.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<WebKitHardwareAccelerationPolicy> acceleration(const std::optional<std::string>& choice) {
  if (choice == "always") return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
  if (choice == "never") return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  dosiris::automation::AutomationOptions options;
  std::vector<const char*> plan_arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--automation") {
      options.webdriver = true;
    } else if (argument.starts_with("--")) {
      std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
      return 2;
    } else {
      plan_arguments.push_back(argv[i]);
    }
  }
  if (const auto folder = env("DOSIRIS_TEST_DOWNLOAD_DIR")) options.download_folder = *folder;
  if (const auto pdf = env("DOSIRIS_TEST_PRINT_PDF")) options.print_pdf = *pdf;
  options.test_script = env("DOSIRIS_TEST_SCRIPT");
  options.test_script_every_load = env("DOSIRIS_TEST_SCRIPT_EVERY_LOAD") == "1";
  if (const auto folder = env("DOSIRIS_TEST_RECOVERY_DIR")) options.recovery_folder = *folder;
  options.report_timing = env("DOSIRIS_TEST_TIMING") == "1";
  options.minimal_page = env("DOSIRIS_TEST_MINIMAL_PAGE") == "1";
  options.acceleration = acceleration(env("DOSIRIS_TEST_HW_ACCEL"));
  options.reduced_motion = env("DOSIRIS_TEST_REDUCED_MOTION") == "1";
  options.forced_collection = env("DOSIRIS_TEST_FORCED_COLLECTION") == "1";

  dosiris::automation::AutomationExtension extension(std::move(options));
  return dosiris::run([&](const dosiris::AppContext& context) { return dosiris::gtk::run_shell(context, &extension); },
                      dosiris::read_plan_argument(plan_arguments));
}
