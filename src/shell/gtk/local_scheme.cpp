#include "shell/gtk/local_scheme.hpp"

#include <string>

#include "shell/gtk/callback_guard.hpp"
#include "shell/gtk/gobject_ptr.hpp"

namespace sonitap::shell {
namespace {

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const AssetSource*>(data);
  std::optional<Asset> asset;
  if (assets) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    guarded("page file request", [&] { asset = assets(path ? path : "/"); });
  }
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* body = new std::string(std::move(asset->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), length));
  const std::string type(asset->content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  // Response.headers in the page only sees what is in the HTTP headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  soup_message_headers_replace(headers, "Content-Length", std::to_string(length).c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, const AssetSource& assets) {
  webkit_web_context_register_uri_scheme(context, kLocalScheme, on_scheme_request,
                                         const_cast<AssetSource*>(&assets), nullptr);
}

}  // namespace sonitap::shell
