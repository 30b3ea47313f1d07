// Test-only loopback server: answers GET requests on 127.0.0.1 from the embedded-file table,
// through the same serve() as the app, so the front end can be tested in other browsers.
// Prints "http://127.0.0.1:PORT/" as its first line and runs until it is stopped.
#include "embedded_files.hpp"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <string_view>

namespace {
httplib::Server* running_server = nullptr;

void stop(int) {
  if (running_server != nullptr) running_server->stop();
}
}  // namespace

int main() {
  httplib::Server server;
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
  running_server = &server;
  std::signal(SIGTERM, stop);
  std::signal(SIGINT, stop);
  std::printf("http://127.0.0.1:%d/\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
