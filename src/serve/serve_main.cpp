// Test-only loopback server: answers GET requests on 127.0.0.1 from the embedded-file table,
// through the same serve() as the app, so the front end can be tested in other browsers, and the
// page's recovery requests as the app's window does (one window): the copies go to
// DOSIRIS_TEST_RECOVERY_DIR, or to a scratch folder removed at the end.
// Prints "http://127.0.0.1:PORT/" as its first line and runs until SIGINT or SIGTERM.
#include "embedded_files.hpp"
#include "recovery_requests.hpp"

#include <httplib.h>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Stopping the server is not async-signal-safe, so no signal handler does it: the stop signals
// are blocked in every thread and taken by this one with sigwait.
void stop_on_signal(httplib::Server& server, sigset_t signals) {
  int received = 0;
  sigwait(&signals, &received);
  // A signal that arrives before the server listens would otherwise be lost.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server.stop();
}

// The recovery copies of the one window this server stands for.
struct Recovery {
  std::filesystem::path scratch;  // removed at the end; empty when the folder was named
  std::optional<dosiris::RecoveryStore> store;
  dosiris::RecoveryWindow window{.key = "w1"};
  std::mutex lock;  // the library answers on several threads

  Recovery() {
    std::filesystem::path folder;
    if (const char* named = std::getenv("DOSIRIS_TEST_RECOVERY_DIR"); named != nullptr && *named != '\0') {
      folder = named;
    } else {
      scratch = std::filesystem::temp_directory_path() / ("dosiris-serve-recovery-" + std::to_string(getpid()));
      folder = scratch;
    }
    store.emplace(folder);
  }
  Recovery(const Recovery&) = delete;
  Recovery& operator=(const Recovery&) = delete;
  ~Recovery() {
    store.reset();
    std::error_code ignored;
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
  }

  void answer(std::string_view method, const httplib::Request& request, httplib::Response& response) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(request.body.data());
    const std::lock_guard held(lock);
    auto answer = dosiris::answer_recovery_request(
        &*store, window, dosiris::HostRequest{.method = method, .path = request.path, .body = std::span(bytes, request.body.size())});
    if (!answer) {
      response.status = 404;
      return;
    }
    response.status = answer->status;
    response.set_content(reinterpret_cast<const char*>(answer->body.data()), answer->body.size(), answer->content_type.c_str());
  }
};

}  // namespace

int main() {
  httplib::Server server;
  Recovery recovery;
  server.Get("/recovery/.*", [&recovery](const httplib::Request& request, httplib::Response& response) {
    recovery.answer("GET", request, response);
  });
  server.Post("/recovery/.*", [&recovery](const httplib::Request& request, httplib::Response& response) {
    recovery.answer("POST", request, response);
  });
  server.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
    // The raw target, not request.path, which the library has already percent-decoded:
    // serve() decodes exactly once, as it does for the app.
    std::string_view target = request.target.empty() ? std::string_view(request.path) : request.target;
    target = target.substr(0, target.find_first_of("?#"));
    auto file = dosiris::serve(dosiris::embedded_files(), target);
    if (!file) {
      response.status = 404;
      return;
    }
    response.set_content(reinterpret_cast<const char*>(file->body.data()), file->body.size(),
                         file->content_type.c_str());
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port < 0) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
    return 1;
  }
  // Before any other thread exists, so that every thread inherits the blocked set.
  const sigset_t signals = stop_signal_set();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread stopper(stop_on_signal, std::ref(server), signals);
  stopper.detach();  // ends with the process; it only ever stops the server
  std::printf("http://127.0.0.1:%d/\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
