/*
 * Answers the web view's requests for the page's own URI scheme, serving embedded assets and
 * carrying posted messages to the application. Registration ties one handler and one
 * heap-allocated bridge record to a web context; the handler then sends each request down one of
 * three paths: the bridge address, an asset, or an error. A bridge request stays open after the
 * handler returns and is finished when the receiver calls its reply function. Assets and replies
 * share one routine that builds the response.
 */
#include "shell/src/linux/page_scheme.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "shell/src/lib/assets.hpp"
#include "shell/src/lib/identity.hpp"
#include "shell/src/lib/message.hpp"
#include "shell/src/linux/gobject_ptr.hpp"

namespace zenmora::shell::linux_backend {
namespace {

// Ends the request as a failed load, not as a response with an HTTP error status.
void refuse(WebKitURISchemeRequest* request, const char* uri) {
    GErrorPtr error{g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s is not part of the page", uri)};
    webkit_uri_scheme_request_finish_error(request, error.get());
}

struct Bridge {
    std::string origin;
    BridgeReceiver receiver;
};

// A message one byte over the limit is enough to refuse it; more is not read.
constexpr std::size_t readLimit = maxMessageBytes + 1;

// Read in pieces: most messages are a few dozen bytes, and room for the largest one would be
// claimed and cleared for each of them.
std::string readBody(WebKitURISchemeRequest* request) {
    // An empty result stands for a missing body, an empty one or a failed read; a failure part way
    // drops the pieces already read.
    std::string body;
    auto stream = adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) return body;
    char piece[4096];
    while (body.size() < readLimit) {
        gsize read = 0;
        // Trimming the last piece keeps the body from growing past readLimit.
        const gsize wanted = std::min(sizeof piece, readLimit - body.size());
        if (!g_input_stream_read_all(stream.get(), piece, wanted, &read, nullptr, nullptr)) return {};
        body.append(piece, read);
        // A successful read comes up short only at the end of the stream. A body of 5000 bytes, if
        // under the limit, arrives as 4096 and then 904, which ends the loop.
        if (read < wanted) break;
    }
    return body;
}

// Finishes `request` with a 200 response of `stream`, its type, and the headers beside the type.
void respond(WebKitURISchemeRequest* request, GInputStream* stream, gint64 size, const std::string& contentType,
             std::initializer_list<std::pair<const char*, const char*>> headers) {
    auto response = adopt(webkit_uri_scheme_response_new(stream, size));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    // WebKit gets the bare type, "application/json" out of "application/json; charset=utf-8",
    // while the header below keeps the charset. Without a semicolon, find returns npos and the
    // whole string is used.
    webkit_uri_scheme_response_set_content_type(response.get(), contentType.substr(0, contentType.find(';')).c_str());
    SoupMessageHeaders* soupHeaders = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(soupHeaders, "Content-Type", contentType.c_str());
    for (const auto& [name, value] : headers) soup_message_headers_append(soupHeaders, name, value);
    webkit_uri_scheme_response_set_http_headers(response.get(), soupHeaders);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void answerBridge(WebKitURISchemeRequest* request, const std::string& origin, const std::string& reply) {
    // The stream may be read after this call has returned and `reply` is gone, so it gets its own
    // copy, freed with g_free.
    auto* text = static_cast<char*>(g_memdup2(reply.data(), reply.size()));
    auto stream = adopt(g_memory_input_stream_new_from_data(text, static_cast<gssize>(reply.size()), g_free));
    respond(request, stream.get(), static_cast<gint64>(reply.size()), "application/json; charset=utf-8",
            {{"Cache-Control", "no-store"}, {"Access-Control-Allow-Origin", origin.c_str()}});
}

void post(WebKitURISchemeRequest* request, const Bridge& bridge) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method == nullptr || std::string_view{method} != "POST")
        return refuse(request, webkit_uri_scheme_request_get_uri(request));
    // Held until the reply goes out, once. A command that ends without replying lets go of it on
    // whichever thread it ran on; WebKit's objects are released on the main thread only.
    g_object_ref(request);
    // The deleter gives back the reference taken above. g_main_context_invoke runs it at once when
    // called on the main thread and otherwise queues it for the main loop.
    auto held = std::shared_ptr<WebKitURISchemeRequest>(request, [](WebKitURISchemeRequest* unused) {
        g_main_context_invoke(
            nullptr,
            [](gpointer data) -> gboolean {
                g_object_unref(data);
                return G_SOURCE_REMOVE;
            },
            unused);
    });
    // The reply is finished on the thread that calls the function, as only the release is passed
    // to the main thread; the receiver must therefore call it there.
    bridge.receiver(webkit_uri_scheme_request_get_web_view(request), readBody(request),
                    [held, origin = bridge.origin](const std::string& reply) mutable {
                        if (!held) return;
                        answerBridge(held.get(), origin, reply);
                        // Emptying the pointer makes a second call of this function return early,
                        // since a request can be finished only once.
                        held.reset();
                    });
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (std::string_view{uri} == bridgeUri) return post(request, *static_cast<const Bridge*>(data));
    if (!std::string_view{uri}.starts_with(pageOrigin)) return refuse(request, uri);

    // Unescaping yields null for a malformed escape or an encoded zero byte, and the request is
    // then refused. A path such as "/a%20b" is looked up as "/a b".
    GCharPtr path{g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr)};
    const auto resolved = path ? resolveAsset(embeddedPage(), path.get()) : std::nullopt;
    if (!resolved) return refuse(request, uri);

    const EmbeddedAsset& asset = *resolved->asset;
    // The asset's bytes are neither copied nor freed here, so they must outlive the stream.
    auto stream = adopt(g_memory_input_stream_new_from_data(asset.data, static_cast<gssize>(asset.size), nullptr));
    const std::string policy{contentSecurityPolicy};
    respond(request, stream.get(), static_cast<gint64>(asset.size), std::string{resolved->contentType},
            {{"Content-Security-Policy", policy.c_str()}, {"X-Content-Type-Options", "nosniff"}});
}

}  // namespace

void registerPageScheme(WebKitWebContext* context, std::string origin, BridgeReceiver receiver) {
    const std::string scheme{pageScheme};
    auto* bridge = new Bridge{std::move(origin), std::move(receiver)};
    // The context owns the bridge record from here on and deletes it through this callback, so
    // `serve` can use its data pointer without owning it.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, bridge,
                                           [](gpointer data) { delete static_cast<Bridge*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zenmora::shell::linux_backend
