/*
 * Lets a second start pass its request to a window that is already running, over Unix sockets in
 * one per-user folder. The sending side lists the sockets by modification time, connects to the
 * first usable one, writes a frame and waits for a single byte 1. The receiving side is one thread
 * in serve(), which polls the listening socket, an eventfd and the connected clients together.
 * touch() links the two sides: it renews the socket file's time, which socketsFrontFirst sorts by.
 * Both ends check that the peer runs as the same user. settleInstanceFolder belongs before either
 * side, since handToRunningWindow refuses a folder that others can enter and does not repair it.
 */
#include "shell/instance_socket.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/sys.hpp"

namespace fq {
namespace {

using Clock = std::chrono::steady_clock;

// Connections being read at once; a new one beyond this ends the oldest, so
// a program that opens connections and sends nothing cannot starve the rest.
constexpr size_t kMaxClients = 16;

// A relative TMPDIR is ignored, because two starts in different working directories would then
// look in different folders.
std::string tempFolder() {
    const char* t = std::getenv("TMPDIR");
    return t && t[0] == '/' ? std::string(t) : std::string("/tmp");
}

// False when path does not fit with its closing NUL: sun_path holds 108 bytes on Linux, so 107 is
// the longest path accepted. The NUL itself comes from the memset, as only the path's own bytes
// are copied.
bool fillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The limit
// holds for each single send or receive, not for a whole transfer.
void setTimeout(int fd, int option, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// Loops because a stream socket may deliver fewer bytes than asked for. An error, a timeout or the
// peer closing early gives false, and out may then be partly filled.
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

// Compares the user id the kernel recorded for the other end, which the peer cannot choose. A
// failed query counts as a stranger.
bool peerIsUs(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == ::getuid();
}

// Ours alone: anyone else who could write here could pose as a window.
bool isPrivateFolder(const struct stat& st) {
    // 077 covers the group and other bits: 0700 leaves 0 and passes, 0755 leaves 055 and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The mask drops the file type bits, so 040755 gives "0755". At most four digits and the NUL are
// written, which fits in text.
std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

std::string instanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/folioquill";
    return tempFolder() + "/folioquill-" + std::to_string(::getuid());
}

Expected<std::string> settleInstanceFolder(const std::string& folder) {
    // EEXIST is no failure here: whatever already has that name is examined below.
    if (Status made = sys::mkdir(folder, 0700); !made && made.cause().code() != EEXIST) return fail(made.cause());
    const auto unsafe = [&folder](const std::string& why) { return fail("unsafe socket folder: " + folder + " (" + why + ")"); };
    // Opened without following a link, so the checks and the repair are of one folder.
    auto dir = sys::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!dir) {
        const int code = dir.cause().code();
        // A link or a plain file at this path shows up as one of these two codes. lstat then only
        // picks the wording; the folder is refused either way.
        if (code != ELOOP && code != ENOTDIR) return fail(dir.cause());
        auto st = sys::lstat(folder);
        return unsafe(st && S_ISLNK(st->st_mode) ? "a link" : "not a folder");
    }
    auto st = sys::fstat(dir->get(), folder);
    if (!st) return fail(st.cause());
    if (st->st_uid != ::getuid()) return unsafe("owned by user " + std::to_string(st->st_uid));
    if ((st->st_mode & 077) == 0) return std::string();
    // Works on the open descriptor, so the folder whose owner was just checked is the one changed,
    // even if the name has been given to another since.
    if (Status fixed = sys::fchmod(dir->get(), 0700, folder); !fixed) {
        return unsafe("mode " + octal(st->st_mode) + ", and " + fixed.error());
    }
    return "socket folder " + folder + " had mode " + octal(st->st_mode) + "; set to 0700";
}

// A folder that cannot be opened gives an empty list, and a read error ends the scan with what was
// found so far. lstat does not follow links, so a link to a socket is left out.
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
    // Newest first, down to the nanosecond; the path breaks a tie so that the order is the same on
    // each run.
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
    auto st = sys::lstat(folder);
    if (!st || !isPrivateFolder(*st)) return false;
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
        // The paths being opened are nobody else's business.
        if (!peerIsUs(fd->get())) continue;
        setTimeout(fd->get(), SO_SNDTIMEO, timeoutMs);
        setTimeout(fd->get(), SO_RCVTIMEO, timeoutMs);
        char answer = 0;
        // The first window of ours that accepts the connection decides the result. If it fails to
        // answer, the next one is not tried, so one request cannot end up opened in two windows.
        return writeFull(fd->get(), frame.data(), frame.size(), path) && readFull(fd->get(), &answer, 1, path) &&
               answer == 1;
    }
    return false;
}

Expected<std::unique_ptr<InstanceListener>> InstanceListener::start(const std::string& folder, OnRequest onRequest,
                                                                    int timeoutMs) {
    std::unique_ptr<InstanceListener> l(new InstanceListener());
    static std::atomic<unsigned> serial{0};
    // The counter keeps several listeners of one process apart: <pid>.0.sock, then <pid>.1.sock.
    l->path_ = folder + "/" + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".sock";
    l->onRequest_ = std::move(onRequest);
    l->timeoutMs_ = timeoutMs;
    sockaddr_un addr;
    if (!fillAddress(l->path_, addr)) return fail("socket path too long: " + l->path_);
    l->listenFd_ = TRY(sys::socketUnix(l->path_));
    (void)sys::unlink(l->path_);  // a stale one of a process that had our pid
    TRY(sys::bind(l->listenFd_.get(), addr, l->path_));
    TRY(sys::listen(l->listenFd_.get(), 32, l->path_));
    // a connection given up between the poll and the accept must not block the thread
    ::fcntl(l->listenFd_.get(), F_SETFL, ::fcntl(l->listenFd_.get(), F_GETFL) | O_NONBLOCK);
    l->wakeFd_ = TRY(sys::eventFd(l->path_));
    l->touch();
    // The thread uses a raw pointer to the listener. That holds because the object stays put when
    // the unique_ptr moves, and the destructor joins before any member goes away.
    l->thread_ = std::thread([raw = l.get()] { raw->serve(); });
    return l;
}

InstanceListener::~InstanceListener() {
    // Not joinable when start failed before the thread began. Otherwise the write makes wakeFd_
    // readable and poll returns. The join waits for an onRequest under way, so that callback must
    // not wait for the thread destroying the listener.
    if (thread_.joinable()) {
        const uint64_t one = 1;
        (void)!::write(wakeFd_.get(), &one, sizeof one);
        thread_.join();
    }
    if (!path_.empty()) (void)sys::unlink(path_);
}

void InstanceListener::touch() { ::utimes(path_.c_str(), nullptr); }

void InstanceListener::serve() {
    struct Client {
        UniqueFd fd;
        std::string bytes;
        // Bytes needed before the next step: 12 for the header, then 12 plus the payload length,
        // so 112 for a payload of 100.
        size_t want = kHandOverHeaderBytes;
        Clock::time_point deadline;
    };
    std::vector<Client> clients;  // oldest first
    std::vector<pollfd> fds;
    // Reads what client has sent; false once it is done with, answered or not.
    const auto readSome = [this](Client& c) {
        char buffer[4096];
        // Asks for no more than is still wanted, so bytes never exceeds want, and MSG_DONTWAIT
        // keeps one client from blocking the others.
        const ssize_t n = ::recv(c.fd.get(), buffer, std::min(sizeof buffer, c.want - c.bytes.size()), MSG_DONTWAIT);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (n == 0) return false;
        c.bytes.append(buffer, static_cast<size_t>(n));
        if (c.bytes.size() < c.want) return true;
        if (c.want == kHandOverHeaderBytes) {
            const HandOverHeader h = readHandOverHeader(c.bytes);
            // Refused on the header alone, before any payload is buffered. A length of 0 leaves
            // want at 12, and the frame is handled in this same call.
            if (h.length > kHandOverMaxPayload) return false;
            c.want += h.length;
            if (c.bytes.size() < c.want) return true;
        }
        const HandOverHeader h = readHandOverHeader(c.bytes);
        if (h.tag == kHandOverTag) {
            auto request = parseHandOver(c.bytes);
            // unanswered, so its sender opens a window of its own
            if (!request) return false;
            onRequest_(std::move(*request));
        }
        // Another tag is answered too, and otherwise ignored.
        const char one = 1;
        (void)sys::send(c.fd.get(), &one, 1, path_, sys::SendMode::DontWait);
        return false;
    };
    for (;;) {
        const auto now = Clock::now();
        // The deadline is set at accept and not extended by arriving bytes, so a client that
        // trickles data is dropped as well.
        std::erase_if(clients, [now](const Client& c) { return c.deadline <= now; });
        int timeout = -1;
        if (!clients.empty()) {
            const auto next = std::min_element(clients.begin(), clients.end(), [](const Client& a, const Client& b) {
                                  return a.deadline < b.deadline;
                              })->deadline;
            // Rounded up: rounding 0.4 ms down to 0 would make poll return at once, again and
            // again, until the deadline had passed.
            timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
        }
        // Slot 0 is the listening socket, slot 1 the wake-up and slot i + 2 clients[i]. New
        // clients are accepted only after the slots are read, so the indexes still match.
        fds.assign({{listenFd_.get(), POLLIN, 0}, {wakeFd_.get(), POLLIN, 0}});
        for (const auto& c : clients) fds.push_back({c.fd.get(), POLLIN, 0});
        if (!sys::poll(fds.data(), fds.size(), timeout)) return;
        if (fds[1].revents) return;
        // Back to front, so erasing keeps the indexes of those still to look at.
        for (size_t i = clients.size(); i-- > 0;) {
            if (fds[i + 2].revents && !readSome(clients[i])) clients.erase(clients.begin() + i);
        }
        if (!(fds[0].revents & POLLIN)) continue;
        auto client = sys::accept(listenFd_.get(), path_);
        // Only the same user may hand this window paths.
        if (!client || !peerIsUs(client->get())) continue;
        if (clients.size() >= kMaxClients) clients.erase(clients.begin());
        clients.push_back({std::move(*client), {}, kHandOverHeaderBytes,
                           Clock::now() + std::chrono::milliseconds(timeoutMs_)});
    }
}

}  // namespace fq
