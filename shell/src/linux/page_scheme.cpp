/*
 * Answers a web view's requests for the page's own scheme out of the assets embedded in the
 * program. registerPageScheme attaches serve to a context, and WebKit then calls it for each
 * request under the scheme. Every path through serve finishes the request once, either with a
 * not-found error or with a complete response. Registration has to come before the context loads a
 * page from the scheme.
 */
#include "shell/src/linux/page_scheme.hpp"

#include <gio/gio.h>

#include <string>

#include "shell/src/lib/assets.hpp"
#include "shell/src/lib/identity.hpp"
#include "shell/src/linux/gobject_ptr.hpp"

namespace zenmora::shell::linux_backend {
namespace {

// The page sees a failed load here, not a response with a 404 status.
void refuse(WebKitURISchemeRequest* request, const char* uri) {
    GErrorPtr error{g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s is not part of the page", uri)};
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!std::string_view{uri}.starts_with(pageOrigin)) return refuse(request, uri);

    // Unescaping yields null for a malformed escape or an encoded NUL, and such a path is refused
    // without a lookup.
    GCharPtr path{g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr)};
    const auto resolved = path ? resolveAsset(embeddedPage(), path.get()) : std::nullopt;
    if (!resolved) return refuse(request, uri);

    const EmbeddedAsset& asset = *resolved->asset;
    // The stream reads the asset's bytes in place, with no free function, so they must outlive the
    // response.
    auto stream = adopt(g_memory_input_stream_new_from_data(asset.data, static_cast<gssize>(asset.size), nullptr));
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset.size)));
    const std::string contentType{resolved->contentType};
    // The bare type goes to WebKit: "text/html; charset=utf-8" gives "text/html", and a type
    // without a semicolon is kept whole. The header below carries the full value.
    const std::string mimeType = contentType.substr(0, contentType.find(';'));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), mimeType.c_str());

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", contentType.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", std::string{contentSecurityPolicy}.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers

    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void registerPageScheme(WebKitWebContext* context) {
    const std::string scheme{pageScheme};
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Marks the scheme as secure, so WebKit does not treat its content as insecure; the next call
    // lets CORS requests use it.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zenmora::shell::linux_backend
