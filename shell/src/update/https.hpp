#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/src/update/expected.hpp"

namespace zenmora::shell::update {

struct Request {
    std::string url;
    std::string accept;  // empty: no Accept header of our own
    std::size_t maxBytes = 0;
    std::chrono::seconds timeout{60};
};

// Told about a body as it arrives: its announced size once, before any of it, then every piece.
struct BodyListener {
    std::function<void(std::optional<std::uint64_t> contentLength)> started;
    std::function<void(std::span<const std::uint8_t> piece)> received;
};

// Fetches one address over HTTPS; the whole body, or the error that stopped it.
class Transport {
public:
    virtual ~Transport() = default;
    virtual Expected<std::vector<std::uint8_t>> get(const Request& request, const BodyListener* listener) = 0;
};

// libcurl: HTTPS only, also after redirects; the system's certificate authorities plus those of
// `extraCaFile` when one is given; a time limit, a stall limit and the size bound of the request.
class CurlTransport final : public Transport {
public:
    CurlTransport(std::string userAgent, std::string extraCaFile);
    Expected<std::vector<std::uint8_t>> get(const Request& request, const BodyListener* listener) override;

private:
    std::string userAgent_;
    std::string extraCaFile_;
};

}  // namespace zenmora::shell::update
