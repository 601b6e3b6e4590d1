/*
 * Thin wrappers that turn Linux system calls into Expected or Status values, with the operation
 * and a path or name in the error text. Descriptors come back as owning UniqueFd objects, opened
 * close-on-exec where the wrapper sets the flags itself. Calls that may be interrupted by a signal
 * are mostly retried on EINTR. Two ways of starting programs are built on top: spawn returns a
 * child the caller manages, and spawnDetached starts one that is cut loose from this process.
 */
#include "common/sys.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fq::sys {

// mode matters just when flags let the call create a file, and the process's umask still reduces
// it. Close-on-exec is up to the caller's flags.
Expected<UniqueFd> open(const std::string& path, int flags, mode_t mode) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags, mode);
        if (fd >= 0) return UniqueFd(fd);
        if (errno != EINTR) return failSystem("open", path, errno);
    }
}

// name is what gets opened, relative to dirFd; path serves the error text alone.
Expected<UniqueFd> openAt(int dirFd, const char* name, int flags, const std::string& path) {
    for (;;) {
        const int fd = ::openat(dirFd, name, flags);
        if (fd >= 0) return UniqueFd(fd);
        if (errno != EINTR) return failSystem("open", path, errno);
    }
}

// Follows a symbolic link to its target, so a dangling link is an error here, while lstat
// describes the link itself.
Expected<struct stat> stat(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failSystem("stat", path, errno);
    return st;
}

Expected<struct stat> lstat(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return failSystem("lstat", path, errno);
    return st;
}

Expected<struct stat> fstat(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failSystem("stat", path, errno);
    return st;
}

Expected<struct stat> fstatAt(int dirFd, const char* name, const std::string& path) {
    struct stat st {};
    // Without this flag a link in the folder would be reported as whatever it points to.
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return failSystem("stat", path, errno);
    return st;
}

// May return fewer bytes than asked for, and 0 at the end of the file, so callers that need more
// must loop as readSmallFile does.
Expected<size_t> read(int fd, void* buffer, size_t size, const std::string& path) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return failSystem("read", path, errno);
    }
}

Status writeAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return failSystem("write", path, errno);
        }
        // A short write leaves the rest for the next round: if 4 of 10 bytes are taken, 6 remain.
        // On a non-blocking descriptor a full buffer ends the call with an error after part of the
        // data may be out.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

Expected<size_t> copyFileRange(int in, int out, size_t size, const std::string& paths) {
    for (;;) {
        // The null offsets make the kernel use and advance both files' own positions, so repeated
        // calls continue where the last one stopped. The count can be below size, and 0 means the
        // end of the input.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size, 0);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return failSystem("copy", paths, errno);
    }
}

Status fsync(int fd, const std::string& path) {
    if (::fsync(fd) != 0) return failSystem("fsync", path, errno);
    return {};
}

Status fchmod(int fd, mode_t mode, const std::string& path) {
    if (::fchmod(fd, mode) != 0) return failSystem("chmod", path, errno);
    return {};
}

// Takes ownership, and release comes first so that the destructor does not close the same number
// again. Worth calling after writes, since some file systems report a failed write just here.
Status close(UniqueFd fd, const std::string& path) {
    // Linux releases the descriptor even when close reports an error, so no retry.
    if (::close(fd.release()) != 0) return failSystem("close", path, errno);
    return {};
}

// An existing path comes back as EEXIST; makeDirs depends on that code to tell it from real
// failures.
Status mkdir(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0) return failSystem("mkdir", path, errno);
    return {};
}

Status unlink(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return failSystem("remove", path, errno);
    return {};
}

Status rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return failSystem("rename", from + " " + to, errno);
    return {};
}

Expected<std::string> readlink(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0) return failSystem("readlink", path, errno);
    // readlink cuts a long target silently and adds no terminating zero, so a completely full
    // buffer may be a truncated one and is refused.
    if (static_cast<size_t>(n) == sizeof target) return failSystem("readlink", path, ENAMETOOLONG);
    return std::string(target, static_cast<size_t>(n));
}

Status access(const std::string& path, int mode) {
    // AT_EACCESS checks with the effective user and group, the ones an open would use, where plain
    // access takes the real ones.
    if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0) return failSystem("access", path, errno);
    return {};
}

Expected<DirHandle> openDir(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return failSystem("open", path, errno);
    return DirHandle(dir);
}

Expected<DirHandle> openDir(UniqueFd fd, const std::string& path) {
    DIR* dir = ::fdopendir(fd.get());
    if (!dir) return failSystem("open", path, errno);
    // On success the directory stream owns the descriptor, so it is released here; on failure fd
    // still owns it and closes it on return.
    fd.release();
    return DirHandle(dir);
}

Expected<const dirent*> readDir(DirHandle& dir, const std::string& path) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end, so
    // clearing it first tells the two apart. A null value in a successful result is the end. The
    // entry belongs to dir and may be overwritten by the next call.
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (!e && errno != 0) return failSystem("readdir", path, errno);
    return e;
}

// The socket is neither bound nor connected yet; path just names it in errors.
Expected<UniqueFd> socketUnix(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return failSystem("socket", path, errno);
    return UniqueFd(fd);
}

Status bind(int fd, const sockaddr_un& addr, const std::string& path) {
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return failSystem("bind", path, errno);
    return {};
}

Status listen(int fd, int backlog, const std::string& path) {
    if (::listen(fd, backlog) != 0) return failSystem("listen", path, errno);
    return {};
}

Status connect(int fd, const sockaddr_un& addr, const std::string& path) {
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return {};
        if (errno != EINTR) return failSystem("connect", path, errno);
    }
}

Expected<UniqueFd> accept(int fd, const std::string& path) {
    for (;;) {
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) return UniqueFd(client);
        if (errno != EINTR) return failSystem("accept", path, errno);
    }
}

Expected<size_t> send(int fd, const void* data, size_t size, const std::string& path, SendMode mode) {
    // MSG_NOSIGNAL turns a peer that has gone into an EPIPE error instead of a SIGPIPE that could
    // end the process.
    const int flags = MSG_NOSIGNAL | (mode == SendMode::DontWait ? MSG_DONTWAIT : 0);
    for (;;) {
        const ssize_t n = ::send(fd, data, size, flags);
        if (n >= 0) return static_cast<size_t>(n);
        // Here 0 means the socket's buffer is full, so the caller should wait until it is writable
        // and try again.
        if (mode == SendMode::DontWait && (errno == EAGAIN || errno == EWOULDBLOCK)) return size_t{0};
        if (errno != EINTR) return failSystem("send", path, errno);
    }
}

Expected<UniqueFd> eventFd(const std::string& path) {
    // The counter starts at 0, so the descriptor is not readable until something is written to it.
    const int fd = ::eventfd(0, EFD_CLOEXEC);
    if (fd < 0) return failSystem("eventfd", path, errno);
    return UniqueFd(fd);
}

// A result of 0 means that the time ran out with nothing ready; otherwise it is the number of
// entries with revents set.
Expected<int> poll(pollfd* fds, nfds_t count, int timeoutMs) {
    for (;;) {
        const int n = ::poll(fds, count, timeoutMs);
        if (n >= 0) return n;
        if (errno != EINTR) return failSystem("poll", "", errno);
    }
}

Expected<std::pair<UniqueFd, UniqueFd>> pipe(const std::string& what) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return failSystem("pipe for", what, errno);
    // The read end comes first, the write end second.
    return std::pair<UniqueFd, UniqueFd>(UniqueFd(fds[0]), UniqueFd(fds[1]));
}

Expected<std::pair<UniqueFd, UniqueFd>> socketPair(const std::string& what) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return failSystem("socketpair", what, errno);
    // Either end can read and write, and both are close-on-exec, so a child gets just the one
    // copied onto its standard streams.
    return std::pair<UniqueFd, UniqueFd>(UniqueFd(fds[0]), UniqueFd(fds[1]));
}

namespace {

// The pointers borrow from texts, which must stay alive and unchanged while they are used. The
// null at the end is how exec finds the end of the arguments.
std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (const auto& t : texts) out.push_back(const_cast<char*>(t.c_str()));
    out.push_back(nullptr);
    return out;
}

// Spawn file actions, destroyed on every path.
class FileActions {
public:
    FileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions() {
        // Destroying actions that were never initialised is undefined, hence the check.
        if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
    bool ok_ = false;
};

// Returns an error number, as the posix_spawn family does, and does not use errno.
int setStream(posix_spawn_file_actions_t* actions, int given, int target) {
    if (given == SpawnOptions::kInherit) return 0;
    if (given == SpawnOptions::kDevNull) {
        return ::posix_spawn_file_actions_addopen(actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // The copy made by dup2 is not close-on-exec, so the stream survives into the program while
    // the original closes.
    return ::posix_spawn_file_actions_adddup2(actions, given, target);
}

}  // namespace

Expected<ChildPid> spawn(const std::string& program, const std::vector<std::string>& argv, const SpawnOptions& options) {
    if (argv.empty()) return failSystem("spawn", program, EINVAL);
    FileActions actions;
    if (!actions.ok()) return failSystem("spawn", program, ENOMEM);
    // From here rc holds the first error, and each later step is skipped once it is set.
    int rc = setStream(actions.get(), options.in, 0);
    if (rc == 0) rc = setStream(actions.get(), options.out, 1);
    if (rc == 0) rc = setStream(actions.get(), options.err, 2);
    // Actions run in the order they were added, so this has to follow the three streams: earlier
    // it would close the descriptors they are copied from.
    if (rc == 0 && options.closeOthers) rc = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
    auto args = pointersTo(argv);
    pid_t pid = 0;
    if (rc == 0) {
        // program is used as a path and is not searched for in PATH.
        rc = ::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, args.data(),
                           options.envp ? options.envp : environ);
    }
    if (rc != 0) return failSystem("spawn", program, rc);
    return ChildPid(pid, program);
}

// Forks twice: the middle child exits at once and is reaped here, so the program is adopted by
// another process and leaves no zombie behind. A close-on-exec pipe reports whether exec worked.
Status spawnDetached(const std::string& program, const std::vector<std::string>& argv) {
    if (argv.empty()) return failSystem("spawn", program, EINVAL);
    // Everything the children use is made before the fork: after it only
    // async-signal-safe calls are allowed.
    auto args = pointersTo(argv);
    UniqueFd null = TRY(open("/dev/null", O_RDWR | O_CLOEXEC));
    auto [readEnd, writeEnd] = TRY(pipe(program));
    sigset_t none;
    sigemptyset(&none);

    const pid_t middle = ::fork();
    if (middle < 0) return failSystem("fork for", program, errno);
    if (middle == 0) {
        ::setsid();
        // The middle child leads the new session and its child does not, so the program cannot
        // pick up a controlling terminal by opening one.
        const pid_t child = ::fork();
        // _exit skips exit handlers and the flushing of stdio buffers copied from the parent,
        // which would otherwise run or print twice.
        if (child != 0) ::_exit(child < 0 ? 1 : 0);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null.get(), fd);
        // It must not keep the window's sockets and files open.
        (void)::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        // Default signal handling: ignored signals and the mask survive exec.
        for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program.c_str(), args.data(), environ);
        // Saved before write can change it. writeEnd still works here because the descriptors were
        // marked close-on-exec, not closed.
        const int err = errno;
        (void)!::write(writeEnd.get(), &err, sizeof err);
        ::_exit(127);
    }
    // While this process held a write end, the read below would never see the end of the pipe
    // after a successful exec.
    writeEnd.reset();
    // The middle child ends at once; its end also closes its copy of the pipe.
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    // The pipe closes on exec; an errno arrives only when exec failed.
    while ((n = ::read(readEnd.get(), &err, sizeof err)) < 0 && errno == EINTR) {
    }
    // Checked before the status, since the middle child exits with 0 even when exec fails later in
    // its child.
    if (n == static_cast<ssize_t>(sizeof err) && err != 0) return failSystem("spawn", program, err);
    // An exit code of 1 means the second fork failed; its errno is not passed back, so EAGAIN
    // stands in for it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return failSystem("fork for", program, EAGAIN);
    return {};
}

// Gives the raw wait status, to be read with WIFEXITED and the like. With WNOHANG, an empty
// optional means that the child is still running.
Expected<std::optional<int>> waitPid(pid_t pid, int flags, const std::string& name) {
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, flags);
        if (got == pid) return std::optional<int>(status);
        if (got == 0) return std::optional<int>();
        if (errno != EINTR) return failSystem("wait for", name, errno);
    }
}

// A pid of 0 or below addresses groups of processes, so pass the id of one process.
Status kill(pid_t pid, int signal, const std::string& name) {
    if (::kill(pid, signal) != 0) return failSystem("kill", name, errno);
    return {};
}

Status niceThisThread(int nice) {
    // On Linux a nice value belongs to a thread, and the thread id limits the change to the
    // caller. Lowering the value usually needs a privilege and fails without it.
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice) != 0) {
        return failSystem("setpriority", "this thread", errno);
    }
    return {};
}

}  // namespace fq::sys
