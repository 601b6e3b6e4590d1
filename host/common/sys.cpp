#include "common/sys.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fq::sys {

Expected<UniqueFd> open(const std::string& path, int flags, mode_t mode) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags, mode);
        if (fd >= 0) return UniqueFd(fd);
        if (errno != EINTR) return failSystem("open", path, errno);
    }
}

Expected<UniqueFd> openAt(int dirFd, const char* name, int flags, const std::string& path) {
    for (;;) {
        const int fd = ::openat(dirFd, name, flags);
        if (fd >= 0) return UniqueFd(fd);
        if (errno != EINTR) return failSystem("open", path, errno);
    }
}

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
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return failSystem("stat", path, errno);
    return st;
}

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
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

Expected<size_t> copyFileRange(int in, int out, size_t size, const std::string& paths) {
    for (;;) {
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

Status close(UniqueFd fd, const std::string& path) {
    // Linux releases the descriptor even when close reports an error, so no retry.
    if (::close(fd.release()) != 0) return failSystem("close", path, errno);
    return {};
}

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

Expected<pid_t> spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return failSystem("spawn", "", EINVAL);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return failSystem("spawn", argv[0], ENOMEM);
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return failSystem("spawn", argv[0], ENOMEM);
    }
    for (int fd = 0; fd < 3; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // Default signal handling, so the child is not tied to this program's mask.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return failSystem("spawn", argv[0], rc);
    return pid;
}

Expected<std::string> readlink(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0) return failSystem("readlink", path, errno);
    if (static_cast<size_t>(n) == sizeof target) return failSystem("readlink", path, ENAMETOOLONG);
    return std::string(target, static_cast<size_t>(n));
}

Status access(const std::string& path, int mode) {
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
    fd.release();
    return DirHandle(dir);
}

Expected<const dirent*> readDir(DirHandle& dir, const std::string& path) {
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (!e && errno != 0) return failSystem("readdir", path, errno);
    return e;
}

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

Expected<size_t> send(int fd, const void* data, size_t size, const std::string& path) {
    for (;;) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return failSystem("send", path, errno);
    }
}

Expected<UniqueFd> eventFd(const std::string& path) {
    const int fd = ::eventfd(0, EFD_CLOEXEC);
    if (fd < 0) return failSystem("eventfd", path, errno);
    return UniqueFd(fd);
}

Expected<int> poll(pollfd* fds, nfds_t count, int timeoutMs) {
    for (;;) {
        const int n = ::poll(fds, count, timeoutMs);
        if (n >= 0) return n;
        if (errno != EINTR) return failSystem("poll", "", errno);
    }
}

Expected<pid_t> spawn(const std::string& name, const posix_spawn_file_actions_t* actions, char* const argv[]) {
    pid_t pid = 0;
    if (const int err = ::posix_spawn(&pid, name.c_str(), actions, nullptr, argv, environ); err != 0) {
        return failSystem("run", name, err);
    }
    return pid;
}

Expected<pid_t> waitPid(pid_t pid, int* status, int flags, const std::string& name) {
    for (;;) {
        const pid_t r = ::waitpid(pid, status, flags);
        if (r >= 0) return r;
        if (errno != EINTR) return failSystem("wait for", name, errno);
    }
}

Expected<pid_t> fork(const std::string& name) {
    const pid_t pid = ::fork();
    if (pid < 0) return failSystem("fork for", name, errno);
    return pid;
}

Expected<std::pair<UniqueFd, UniqueFd>> pipe(const std::string& name) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return failSystem("pipe for", name, errno);
    return std::pair<UniqueFd, UniqueFd>(UniqueFd(fds[0]), UniqueFd(fds[1]));
}

void execOrReport(char* const argv[], int reportFd) {
    ::execve(argv[0], argv, environ);
    const int err = errno;
    (void)!::write(reportFd, &err, sizeof err);
    ::_exit(127);
}

int readExecReport(int readFd) {
    int err = 0;
    ssize_t n;
    while ((n = ::read(readFd, &err, sizeof err)) < 0 && errno == EINTR) {
    }
    return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

Expected<pid_t> spawn(const std::string& program, char* const argv[], char* const envp[], int outFd, int errFd) {
    posix_spawn_file_actions_t actions;
    if (const int rc = posix_spawn_file_actions_init(&actions); rc != 0) return failSystem("spawn", program, rc);
    int rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return failSystem("spawn", program, rc);
    return pid;
}

Expected<std::pair<UniqueFd, UniqueFd>> socketPair(const std::string& what) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return failSystem("socketpair", what, errno);
    return std::make_pair(UniqueFd(fds[0]), UniqueFd(fds[1]));
}

Expected<size_t> sendSome(int fd, const void* data, size_t size, const std::string& path) {
    for (;;) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK) return size_t{0};
        if (errno != EINTR) return failSystem("send", path, errno);
    }
}

Status shutdownWrite(int fd, const std::string& path) {
    if (::shutdown(fd, SHUT_WR) != 0) return failSystem("shutdown", path, errno);
    return {};
}

Expected<pid_t> spawn(const std::string& program, const std::vector<std::string>& args, int in, int out) {
    posix_spawn_file_actions_t actions;
    if (const int rc = posix_spawn_file_actions_init(&actions); rc != 0) return failSystem("spawn", program, rc);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return failSystem("spawn", program, rc);
    return pid;
}

Expected<int> waitpid(pid_t pid, const std::string& what) {
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid) return status;
        if (errno != EINTR) return failSystem("waitpid", what, errno);
    }
}

Expected<int> waitpidNoHang(pid_t pid, const std::string& what) {
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) return status;
        if (got == 0) return -1;
        if (errno != EINTR) return failSystem("waitpid", what, errno);
    }
}

Status kill(pid_t pid, int signal, const std::string& what) {
    if (::kill(pid, signal) != 0) return failSystem("kill", what, errno);
    return {};
}

Status kill(pid_t pid, int signal) {
    if (::kill(pid, signal) != 0) return failSystem("kill", std::to_string(pid), errno);
    return {};
}

Expected<int> waitPid(pid_t pid) {
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid) return status;
        if (errno != EINTR) return failSystem("waitpid", std::to_string(pid), errno);
    }
}

}  // namespace fq::sys
