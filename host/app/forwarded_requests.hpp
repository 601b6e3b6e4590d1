// Requests handed over by later starts, delivered to the page in arrival
// order. Requests come in from the start of the process: they wait until
// there is a page to take them, and one that finds no page callbacks yet
// (the page is still starting, or coming back after a crash) waits and is
// tried again, so no forwarded path is lost.
#pragma once

#include <deque>
#include <string>

#include "platform/web_view_host.hpp"
#include "shell/hand_over.hpp"

namespace fq {

class ForwardedRequests {
public:
    ForwardedRequests() = default;
    ~ForwardedRequests();
    ForwardedRequests(const ForwardedRequests&) = delete;
    ForwardedRequests& operator=(const ForwardedRequests&) = delete;

    // Window's thread only.
    void add(const HandOver& request);
    // Delivery starts once the page's view exists.
    void attach(WebViewHost& host);

private:
    void pump();
    void retryLater();

    WebViewHost* host_ = nullptr;
    std::deque<std::string> scripts_;  // each answers true once the page took it
    bool sending_ = false;
    unsigned retryTimer_ = 0;
};

}  // namespace fq
