/*
 * Runs one blocking GET through libcurl. httpGet keeps a Transfer on its own stack and hands it to
 * both callbacks, which curl_easy_perform runs before it returns. onHeader records the newest
 * status line, and onBody uses that code to decide whether a piece goes to the sink. onBody can
 * only stop a transfer by reporting a write error, so it also leaves a flag or the sink's error
 * behind, from which httpGet tells a deliberate stop from a transport failure.
 */
#include "update/http_get.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>

namespace fq {
namespace {

// HTTP/2 status lines carry no reason phrase.
const char* standardReason(long code) {
    switch (code) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 410: return "Gone";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        // An empty reason makes statusText give the bare number, so 418 becomes "418".
        default: return "";
    }
}

struct Transfer {
    const BodySink* sink = nullptr;
    uint64_t maxBytes = 0;
    std::string statusLine;  // the last status line seen (redirects start anew)
    long code = 0;
    uint64_t bytes = 0;
    bool cut = false;       // stopped at maxBytes: not an error
    bool notOk = false;     // stopped because the status was not 200
    std::optional<Status> sinkError;
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 404 Not Found"; each answer of a redirect starts anew.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        // The line has no terminating null, hence the view. "HTTP/1.1 404 Not Found" splits at
        // index 8 and leaves "404 Not Found".
        const size_t sp = line.find(' ');
        t->statusLine = sp == std::string_view::npos ? std::string() : std::string(line.substr(sp + 1));
        long code = 0;
        for (size_t i = 0; i < 3 && i < t->statusLine.size(); ++i) {
            const char c = t->statusLine[i];
            // A non-digit sets the number back to 0, and with three characters at most only "200"
            // can give 200.
            code = (c >= '0' && c <= '9') ? code * 10 + (c - '0') : 0;
        }
        t->code = code;
    }
    // Any other count would make libcurl abort the transfer.
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The headers come before the body, so the code is known here. An answer without a body never
    // gets this far and ends normally with notOk false.
    if (t->code != 200) {
        t->notOk = true;
        return CURL_WRITEFUNC_ERROR;
    }
    size_t take = n;
    // With maxBytes 1000, 900 bytes delivered and a piece of 300, the sink gets 100 and cut is
    // set. bytes never exceeds maxBytes, so the subtraction cannot wrap. A body of exactly
    // maxBytes is not cut.
    if (t->bytes + take > t->maxBytes) {
        take = static_cast<size_t>(t->maxBytes - t->bytes);
        t->cut = true;
    }
    if (take > 0) {
        Status st = (*t->sink)(std::string_view(data, take));
        if (!st) {
            t->sinkError = std::move(st);
            return CURL_WRITEFUNC_ERROR;
        }
        t->bytes += take;
    }
    return t->cut ? CURL_WRITEFUNC_ERROR : n;
}

struct CurlDelete {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDelete {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::string statusText(long code, const std::string& line) {
    // "404 Not Found" from "HTTP/1.1 404 Not Found"; HTTP/2 gives "404 " or "404".
    std::string text = line;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // "503 " from HTTP/2 has been trimmed to "503" by now; without a space there is no reason, so
    // the table supplies "503 Service Unavailable".
    if (text.find(' ') == std::string::npos) {
        text = std::to_string(code);
        if (const char* reason = standardReason(code); *reason) text += std::string(" ") + reason;
    }
    return text;
}

}  // namespace

Expected<HttpAnswer> httpGet(const HttpGet& request, const BodySink& sink) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, CurlDelete> curl(curl_easy_init());
    if (!curl) return fail("could not start an HTTP request");
    std::unique_ptr<curl_slist, SlistDelete> headers;
    for (const auto& h : request.headers) {
        // A failed append returns null and leaves the old list alone, so headers still frees it.
        curl_slist* next = curl_slist_append(headers.get(), h.c_str());
        if (!next) return fail("could not start an HTTP request");
        (void)headers.release();
        // After the first append the returned head is the pointer already held, so it is released
        // first; reset alone would free the list it is about to keep.
        headers.reset(next);
    }
    Transfer t;
    t.sink = &sink;
    t.maxBytes = request.maxBytes;
    char errorText[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024L);

    const CURLcode rc = curl_easy_perform(c);
    // Looked at before rc, because a sink failure also reaches rc as a write error and its own
    // text would be lost.
    if (t.sinkError) return fail(std::move(*t.sinkError).takeError());
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    if (rc != CURLE_OK && !t.cut && !t.notOk) {
        // The buffer starts empty, so an empty one means libcurl wrote no detail.
        return fail(errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(rc)));
    }
    HttpAnswer answer;
    answer.code = code ? code : t.code;
    answer.status = statusText(answer.code, t.statusLine);
    answer.bytes = t.bytes;
    return answer;
}

}  // namespace fq
