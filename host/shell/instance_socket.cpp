#include "shell/instance_socket.hpp"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

#include "common/sys.hpp"

namespace fq {
namespace {

std::string tempFolder() {
    const char* t = std::getenv("TMPDIR");
    return t && t[0] == '/' ? std::string(t) : std::string("/tmp");
}

bool fillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

void setTimeout(int fd, int option, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

bool readFull(int fd, char* out, size_t n, const std::string& path) {
    while (n > 0) {
        auto r = sys::read(fd, out, n, path);
        if (!r || *r == 0) return false;
        out += *r;
        n -= *r;
    }
    return true;
}

bool writeFull(int fd, const char* data, size_t n, const std::string& path) {
    while (n > 0) {
        auto w = sys::send(fd, data, n, path);
        if (!w || *w == 0) return false;
        data += *w;
        n -= *w;
    }
    return true;
}

}  // namespace

std::string instanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/folioquill";
    return tempFolder() + "/folioquill-" + std::to_string(::getuid());
}

Status settleInstanceFolder(const std::string& folder) {
    if (Status made = sys::mkdir(folder, 0700); !made && made.cause().code() != EEXIST) return made;
    auto found = sys::lstat(folder);
    if (!found) return failSystem("stat", folder, found.cause().code());
    const struct stat& st = *found;
    // Anyone who can write here could pose as a window and be handed paths.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        return fail("unsafe socket folder: " + folder);
    }
    return {};
}

std::vector<std::string> socketsFrontFirst(const std::string& folder) {
    struct Found {
        std::string path;
        struct timespec mtime;
    };
    std::vector<Found> found;
    if (auto dir = sys::openDir(folder)) {
        for (;;) {
            auto next = sys::readDir(*dir, folder);
            if (!next || !*next) break;
            std::string path = folder + "/" + (*next)->d_name;
            auto st = sys::lstat(path);
            if (st && S_ISSOCK(st->st_mode)) found.push_back({std::move(path), st->st_mtim});
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.mtime.tv_sec != b.mtime.tv_sec) return a.mtime.tv_sec > b.mtime.tv_sec;
        if (a.mtime.tv_nsec != b.mtime.tv_nsec) return a.mtime.tv_nsec > b.mtime.tv_nsec;
        return a.path < b.path;
    });
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.path));
    return out;
}

bool handToRunningWindow(const std::string& folder, const std::string& frame, int timeoutMs) {
    for (const auto& path : socketsFrontFirst(folder)) {
        sockaddr_un addr;
        if (!fillAddress(path, addr)) continue;
        auto fd = sys::socketUnix(path);
        if (!fd) return false;
        if (Status connected = sys::connect(fd->get(), addr, path); !connected) {
            // Left behind by a window that crashed: nobody will ever listen.
            if (connected.cause().code() == ECONNREFUSED) (void)sys::unlink(path);
            continue;
        }
        setTimeout(fd->get(), SO_SNDTIMEO, timeoutMs);
        setTimeout(fd->get(), SO_RCVTIMEO, timeoutMs);
        char answer = 0;
        return writeFull(fd->get(), frame.data(), frame.size(), path) && readFull(fd->get(), &answer, 1, path) &&
               answer == 1;
    }
    return false;
}

Expected<std::unique_ptr<InstanceListener>> InstanceListener::start(const std::string& folder, OnRequest onRequest,
                                                                    int timeoutMs) {
    std::unique_ptr<InstanceListener> l(new InstanceListener());
    static std::atomic<unsigned> serial{0};
    l->path_ = folder + "/" + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".sock";
    l->onRequest_ = std::move(onRequest);
    l->timeoutMs_ = timeoutMs;
    sockaddr_un addr;
    if (!fillAddress(l->path_, addr)) return fail("socket path too long: " + l->path_);
    l->listenFd_ = TRY(sys::socketUnix(l->path_));
    (void)sys::unlink(l->path_);  // a stale one of a process that had our pid
    TRY(sys::bind(l->listenFd_.get(), addr, l->path_));
    TRY(sys::listen(l->listenFd_.get(), 8, l->path_));
    l->wakeFd_ = TRY(sys::eventFd(l->path_));
    l->touch();
    l->thread_ = std::thread([raw = l.get()] { raw->serve(); });
    return l;
}

InstanceListener::~InstanceListener() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        (void)!::write(wakeFd_.get(), &one, sizeof one);
        thread_.join();
    }
    if (!path_.empty()) (void)sys::unlink(path_);
}

void InstanceListener::touch() { ::utimes(path_.c_str(), nullptr); }

void InstanceListener::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_.get(), POLLIN, 0}, {wakeFd_.get(), POLLIN, 0}};
        if (!sys::poll(fds, 2, -1)) return;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        if (auto client = sys::accept(listenFd_.get(), path_)) handle(client->get());
    }
}

void InstanceListener::handle(int client) {
    // Only the same user may hand this window paths.
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) return;
    setTimeout(client, SO_RCVTIMEO, timeoutMs_);
    setTimeout(client, SO_SNDTIMEO, timeoutMs_);
    char header[kHandOverHeaderBytes];
    if (!readFull(client, header, sizeof header, path_)) return;
    const HandOverHeader h = readHandOverHeader({header, sizeof header});
    if (h.length > kHandOverMaxPayload) return;
    std::string payload(h.length, '\0');
    if (!readFull(client, payload.data(), payload.size(), path_)) return;
    if (h.tag == kHandOverTag) {
        struct Waiter {
            std::mutex mutex;
            std::condition_variable cv;
            bool done = false;
        };
        auto waiter = std::make_shared<Waiter>();
        onRequest_(readHandOverPayload(payload), [waiter] {
            std::lock_guard lock(waiter->mutex);
            waiter->done = true;
            waiter->cv.notify_all();
        });
        std::unique_lock lock(waiter->mutex);
        waiter->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs_), [&] { return waiter->done; });
    }
    // Another tag is answered too, and otherwise ignored.
    const char one = 1;
    writeFull(client, &one, 1, path_);
}

}  // namespace fq
