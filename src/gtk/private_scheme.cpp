// The private origin (dosiris://localhost/): every request the web view makes to it is answered by
// serve() from the embedded table, except the paths of the recovery copy and the one that hands
// over the plan named at start.
// WebKitGTK will not let an application handle "http", so the origin is this custom scheme, which
// it treats as a secure context.
#include "gtk/host.hpp"

#include "private_origin.hpp"

#include <memory>
#include <string>
#include <vector>

namespace dosiris::gtk {

namespace {

Ref<GBytes> bytes_taking(std::vector<unsigned char>&& body) {
  // GBytes takes the vector over (no copy) and frees it when the stream is done with it.
  auto owned = std::make_unique<std::vector<unsigned char>>(std::move(body));
  const auto* data = owned->data();
  const auto size = owned->size();
  return adopt(g_bytes_new_with_free_func(
      data, size, [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); },
      owned.release()));
}

void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type,
            std::vector<unsigned char>&& body) {
  const auto size = static_cast<gint64>(body.size());
  const auto bytes = bytes_taking(std::move(body));
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  const auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // fetch() reads the type from the headers, not from the response's content type.
  auto headers = adopt(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  soup_message_headers_append(headers.get(), "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());  // takes them
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* host = static_cast<Host*>(data);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  const std::string_view path = raw_path != nullptr ? raw_path : "";
  if (auto recovery = answer_recovery(*host, request)) {
    finish(request, recovery->status, recovery->content_type, std::move(recovery->body));
    return;
  }
  if (auto plan = answer_plan_request(path, host->pending_plan)) {
    finish(request, plan->status, plan->content_type, std::move(plan->body));
    return;
  }
  std::optional<ServedFile> file;
  if (host->extension != nullptr) file = host->extension->serve(path);
  if (!file) file = serve(host->context.files, path);
  if (!file) {
    const GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", raw_path));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  finish(request, 200, file->content_type, std::move(file->body));
}

}  // namespace

void serve_private_scheme(Host& host) {
  const std::string scheme(origin_scheme(host.context.private_origin));
  webkit_web_context_register_uri_scheme(host.web_context.get(), scheme.c_str(), on_request, &host, nullptr);
}

}  // namespace dosiris::gtk
