// One HTTP GET through libcurl, its body streamed to a sink. Redirects are
// followed; only http and https are spoken.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace fq {

struct HttpGet {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::chrono::milliseconds timeout{0};  // the whole exchange, body included
    uint64_t maxBytes = 0;                 // the body is cut here without an error
};

struct HttpAnswer {
    long code = 0;
    std::string status;  // "404 Not Found": the final status line's code and reason
    uint64_t bytes = 0;  // body bytes given to the sink
};

// Takes the next piece of a 200 answer's body; a failure stops the transfer
// and is what httpGet answers.
using BodySink = std::function<Status(std::string_view piece)>;

// The final answer's status. The body goes to sink only when the status is
// 200; other answers are not read further. A malformed address, a transport
// failure or the time limit fail with libcurl's text.
Expected<HttpAnswer> httpGet(const HttpGet& request, const BodySink& sink);

}  // namespace fq
