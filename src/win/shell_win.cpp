// The Windows backend of the shell: WebView2 in a Win32 window.
#include "shell.hpp"

#include "close_question.hpp"
#include "main_window.hpp"
#include "runtime_missing_dialog.hpp"
#include "webview2_loader.hpp"
#include "webview_host.hpp"
#include "wide_text.hpp"

#include <objbase.h>

namespace dosiris {

namespace {

// WebView2 runs its callbacks on a single-threaded apartment's message loop.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

ShellFailure setup_failure(std::string description) { return ShellFailure{std::move(description)}; }

}  // namespace

std::optional<ShellFailure> run_shell(const AppContext& context) {
  using namespace win;
  const ComApartment apartment;
  if (FAILED(apartment.result())) {
    return setup_failure("COM could not be initialised: " + describe_hresult(apartment.result()));
  }

  auto loader = load_webview2_loader(executable_folder());
  if (!loader) return setup_failure(loader.error());
  if (auto version = installed_runtime_version(loader->get_browser_version); !version) {
    show_runtime_missing_dialog();
    return setup_failure(version.error());
  }
  const auto profile = user_profile_folder(context.identity.identifier);
  if (!profile) return setup_failure(profile.error());

  auto window = MainWindow::create(context.window);
  if (!window) return setup_failure(window.error());

  WebViewHost host;
  host.context = &context;
  host.window = window->handle();
  host.pending_plan = context.plan_at_start;
  window->set_events({
      .resized = [&host] { fit_webview(host); },
      .destroyed = [&host] { close_webview(host); },
      .close_requested = [&host] { request_close(host); },
  });
  window->show();
  if (const HRESULT started = start_webview(host, *loader, *profile); FAILED(started)) {
    host.runtime_missing = means_runtime_missing(started);
    host.failure = ShellFailure{"the WebView2 environment could not be created: " + describe_hresult(started)};
  } else {
    run_message_loop();
  }

  if (host.failure) {
    window->destroy();
    discard_quit_message();
    if (host.runtime_missing) show_runtime_missing_dialog();
    return host.failure;
  }
  return std::nullopt;
}

}  // namespace dosiris
