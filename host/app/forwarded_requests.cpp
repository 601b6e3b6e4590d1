/*
 * Turns requests into page scripts and runs them one at a time from the front of a queue. New
 * requests, the attached view, a taken script and the retry timer all lead to pump, which returns
 * at once while a script is out or a retry is due.
 */
#include "app/forwarded_requests.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>

namespace fq {

// The timer holds a bare pointer to this object.
ForwardedRequests::~ForwardedRequests() {
    if (retryTimer_) g_source_remove(retryTimer_);
}

void ForwardedRequests::add(const HandOver& request) {
    if (!request.paths.empty()) {
        // A name that is not UTF-8 arrives with U+FFFD and fails to open with a clear error.
        const std::string list =
            nlohmann::json(request.paths).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        scripts_.push_back("window.lk ? (window.lk.openPaths(" + list + "), true) : false");
    }
    if (request.types) scripts_.push_back("window.lk ? (window.lk.showTypes(), true) : false");
    pump();
}

void ForwardedRequests::attach(WebViewHost& host) {
    host_ = &host;
    pump();
}

void ForwardedRequests::pump() {
    if (!host_ || sending_ || retryTimer_ || scripts_.empty()) return;
    sending_ = true;
    host_->evaluateTrue(scripts_.front(), [this](bool taken) {
        sending_ = false;
        if (!taken) return retryLater();
        // Removed only once taken, so a refused script stays first and the order holds.
        scripts_.pop_front();
        pump();
    });
}

void ForwardedRequests::retryLater() {
    retryTimer_ = g_timeout_add(
        200,
        [](gpointer self) -> gboolean {
            auto* me = static_cast<ForwardedRequests*>(self);
            // Cleared before pump, which would otherwise return at once.
            me->retryTimer_ = 0;
            me->pump();
            return G_SOURCE_REMOVE;
        },
        this);
}

}  // namespace fq
