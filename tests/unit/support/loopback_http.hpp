// A real HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: one thread
// per connection, one request per connection, answers chosen by a handler.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fq::testing {

// One acceptor thread passes each connection to a worker thread running serve(), so the handler
// can run on several threads at once and must guard what it shares. mutex_ covers workers_ and
// seen_; it is mutable so that the const requestTexts() can lock it. Workers are joined only in
// the destructor.
class LoopbackHttp {
public:
    struct Response {
        int status = 200;
        std::string reason = "OK";
        std::string body;
        int delayMs = 0;              // before the status line
        size_t sendOnly = SIZE_MAX;   // close after this many body bytes (Content-Length stays whole)
        std::string location;         // a Location header when set
    };
    using Handler = std::function<Response(const std::string& path)>;

    explicit LoopbackHttp(Handler handler) : handler_(std::move(handler)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in addr is still 0, so the kernel picks a free one and getsockname writes it
        // back for url(). Listening starts before the constructor returns, so a client can connect
        // at once.
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 64) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            std::perror("loopback server");
            std::abort();
        }
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackHttp() {
        // Set before the shutdown below, because acceptLoop() leaves only when accept4 fails and
        // stop_ is already true.
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        acceptor_.join();
        std::vector<std::thread> workers;
        {
            // The threads are swapped out under the lock but joined without it: a worker takes the
            // same mutex to record its request, so joining while holding it could deadlock. The
            // acceptor has ended by now, so no worker can be added.
            std::lock_guard lock(mutex_);
            workers.swap(workers_);
        }
        for (auto& t : workers) t.join();
        ::close(listen_);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_.load(); }
    std::vector<std::string> requestTexts() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void acceptLoop() {
        for (;;) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (stop_) return;
                continue;
            }
            std::lock_guard lock(mutex_);
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Sleeps up to ms, cut short when the server stops.
    void pause(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stop_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    bool sendAll(int fd, const char* data, size_t size) {
        while (size > 0 && !stop_) {
            // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE
            // that would end the test program. Pieces of at most 1 MiB let stop_ be looked at
            // between sends.
            const ssize_t n = ::send(fd, data, std::min<size_t>(size, 1 << 20), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return size == 0;
    }

    void serve(int fd) {
        std::string request;
        char buf[4096];
        // The blank line ending the headers may arrive split over two reads, so the whole text is
        // searched each time. The 100 ms poll lets a silent connection notice stop_.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                if (stop_) break;
                continue;
            }
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        if (request.find("\r\n\r\n") == std::string::npos) {
            ::close(fd);
            return;
        }
        // Counted before the handler and its delay, so requests() includes those still waiting for
        // an answer.
        ++requests_;
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(request);
        }
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the handler gets the 2 characters
        // from position 4, "/a".
        const size_t sp1 = request.find(' ');
        const size_t sp2 = request.find(' ', sp1 + 1);
        const Response r = handler_(request.substr(sp1 + 1, sp2 - sp1 - 1));
        pause(r.delayMs);
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n" +
                           "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n";
        if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
        head += "\r\n";
        if (sendAll(fd, head.data(), head.size())) {
            sendAll(fd, r.body.data(), std::min(r.body.size(), r.sendOnly));
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<std::string> seen_;
};

}  // namespace fq::testing
