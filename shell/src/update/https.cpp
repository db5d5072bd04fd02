/*
 * Fetches one HTTPS body into memory with libcurl, within a size bound, and tells an optional
 * listener about it as it arrives. Each get() makes its own curl handle and a Transfer on the
 * stack, through which onBody reaches the request, the listener and the body so far. onBody checks
 * the size before it stores or reports a piece. Once curl returns, get() looks at a refusal from
 * onBody first and at curl's own result second.
 */
#include "shell/src/update/https.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace zenmora::shell::update {
namespace {

constexpr long connectTimeoutSeconds = 20;
// A transfer that moves less than one byte a second for a minute has stalled.
constexpr long stallSeconds = 60;
constexpr long maxRedirects = 5;
constexpr const char* systemCaDirectory = "/etc/ssl/certs";

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The state of one get() call, handed to onBody as its user pointer. The handle, request and
// listener are borrowed and must last until the transfer ends; the listener may be null.
struct Transfer {
    CURL* handle = nullptr;
    const Request* request = nullptr;
    const BodyListener* listener = nullptr;
    std::vector<std::uint8_t> body;
    bool started = false;
    std::string refusal;  // why the body was cut short by us

    // Reports the start at most once. curl gives -1 for an unknown length, which the listener
    // receives as nullopt, while an announced 0 is passed on as 0.
    void start() {
        if (started) return;
        started = true;
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (listener != nullptr && listener->started)
            listener->started(length >= 0 ? std::optional<std::uint64_t>{static_cast<std::uint64_t>(length)}
                                          : std::nullopt);
    }
};

// curl takes any return value other than the number of bytes delivered as a failed write and
// stops, so returning 0 with a refusal set ends the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (!transfer.started) {
        curl_off_t length = -1;
        curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // Refusing by the announced length comes before start(), so the listener hears nothing of
        // a body that is too large from the outset.
        if (length > 0 && static_cast<std::uint64_t>(length) > transfer.request->maxBytes) {
            transfer.refusal = "the answer is larger than " + std::to_string(transfer.request->maxBytes) + " bytes";
            return 0;
        }
        transfer.start();
    }
    // The stored size never exceeds maxBytes, so this subtraction cannot wrap as a sum could. With
    // a bound of 100 and 90 bytes stored, a piece of 10 fits and one of 11 is refused.
    if (bytes > transfer.request->maxBytes - transfer.body.size()) {
        transfer.refusal = "the answer is larger than " + std::to_string(transfer.request->maxBytes) + " bytes";
        return 0;
    }
    const auto* first = reinterpret_cast<const std::uint8_t*>(data);
    transfer.body.insert(transfer.body.end(), first, first + bytes);
    // The span points into curl's buffer and is valid only during this call.
    if (transfer.listener != nullptr && transfer.listener->received)
        transfer.listener->received(std::span<const std::uint8_t>{first, bytes});
    return bytes;
}

void initialiseOnce() {
    // Transports may be constructed on several threads, but the global setup must run once and
    // before the first handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlTransport::CurlTransport(std::string userAgent, std::string extraCaFile)
    : userAgent_{std::move(userAgent)}, extraCaFile_{std::move(extraCaFile)} {
    initialiseOnce();
}

Expected<std::vector<std::uint8_t>> CurlTransport::get(const Request& request, const BodyListener* listener) {
    using Result = Expected<std::vector<std::uint8_t>>;
    if (!request.url.starts_with("https://")) return Result::failure("refusing an address that is not https");
    std::unique_ptr<CURL, CurlDeleter> handle{curl_easy_init()};
    if (!handle) return Result::failure("the HTTPS client could not start");
    CURL* curl = handle.get();

    Transfer transfer;
    transfer.handle = curl;
    transfer.request = &request;
    transfer.listener = listener;
    char detail[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    if (!request.accept.empty())
        headers.reset(curl_slist_append(nullptr, ("Accept: " + request.accept).c_str()));

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!extraCaFile_.empty()) {
        // The extra file and the system's store together: OpenSSL reads both.
        curl_easy_setopt(curl, CURLOPT_CAINFO, extraCaFile_.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, systemCaDirectory);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent_.c_str());
    // Turns a status of 400 or above into an error, so an error page is not returned as the body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    // Covers the whole transfer, connecting included; curl reads 0 as no limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

    const CURLcode code = curl_easy_perform(curl);
    // Must come before the check of the code: after a refusal curl reports only a write error,
    // which would hide the reason.
    if (!transfer.refusal.empty()) return Result::failure(transfer.refusal);
    if (code == CURLE_FILESIZE_EXCEEDED)
        return Result::failure("the answer is larger than " + std::to_string(request.maxBytes) + " bytes");
    if (code != CURLE_OK)
        return Result::failure(request.url + ": " + (detail[0] != '\0' ? detail : curl_easy_strerror(code)));
    transfer.start();  // an empty body still starts and ends
    return std::move(transfer.body);
}

}  // namespace zenmora::shell::update
