// The system calls the host makes, one wrapper each: the only code that reads
// errno. A failure keeps the call's name, the path and errno (see Error), so
// callers test cause().code() and the text keeps the form "open /a/b: reason".
// Interrupted calls are resumed.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <utility>
#include <vector>

#include "common/child_pid.hpp"
#include "common/dir_handle.hpp"
#include "common/expected.hpp"
#include "common/unique_fd.hpp"

namespace fq::sys {

Expected<UniqueFd> open(const std::string& path, int flags, mode_t mode = 0);
// name is relative to dirFd; path names it in errors.
Expected<UniqueFd> openAt(int dirFd, const char* name, int flags, const std::string& path);

Expected<struct stat> stat(const std::string& path);
Expected<struct stat> lstat(const std::string& path);
Expected<struct stat> fstat(int fd, const std::string& path);
Expected<struct stat> fstatAt(int dirFd, const char* name, const std::string& path);  // links not followed

// Reads up to size bytes; 0 at the end of the file.
Expected<size_t> read(int fd, void* buffer, size_t size, const std::string& path);
// Writes all of bytes, resuming after short writes.
Status writeAll(int fd, std::string_view bytes, const std::string& path);

// Copies up to size bytes inside the kernel; 0 at the end. paths names both
// files in errors ("copy SRC DEST: reason").
Expected<size_t> copyFileRange(int in, int out, size_t size, const std::string& paths);

Status fsync(int fd, const std::string& path);
Status fchmod(int fd, mode_t mode, const std::string& path);  // "chmod"
Status close(UniqueFd fd, const std::string& path);
Status mkdir(const std::string& path, mode_t mode);
Status unlink(const std::string& path);  // "remove"
Status rename(const std::string& from, const std::string& to);  // "rename FROM TO: reason"
// The path's target as stored; ENAMETOOLONG past PATH_MAX.
Expected<std::string> readlink(const std::string& path);
// Whether the effective user may open path for mode (faccessat with AT_EACCESS).
Status access(const std::string& path, int mode);

Expected<DirHandle> openDir(const std::string& path);
// Takes over fd, an open folder.
Expected<DirHandle> openDir(UniqueFd fd, const std::string& path);
// The next entry, nullptr at the end.
Expected<const dirent*> readDir(DirHandle& dir, const std::string& path);

// Unix stream sockets; path names the socket file in errors.
Expected<UniqueFd> socketUnix(const std::string& path);
Status bind(int fd, const sockaddr_un& addr, const std::string& path);
Status listen(int fd, int backlog, const std::string& path);
Status connect(int fd, const sockaddr_un& addr, const std::string& path);
Expected<UniqueFd> accept(int fd, const std::string& path);
enum class SendMode { Wait, DontWait };
// Sends without raising SIGPIPE; answers the bytes sent. DontWait sends what
// fits now and answers 0 when nothing does.
Expected<size_t> send(int fd, const void* data, size_t size, const std::string& path,
                      SendMode mode = SendMode::Wait);
Expected<UniqueFd> eventFd(const std::string& path);
// The number of ready descriptors; resumed when interrupted.
Expected<int> poll(pollfd* fds, nfds_t count, int timeoutMs);

// A close-on-exec pipe, read end first. "pipe for WHAT: reason"
Expected<std::pair<UniqueFd, UniqueFd>> pipe(const std::string& what);
// A connected pair of Unix stream sockets, both close-on-exec (a socket
// rather than a pipe where writing must never raise SIGPIPE).
// "socketpair WHAT: reason"
Expected<std::pair<UniqueFd, UniqueFd>> socketPair(const std::string& what);

// Processes. program is a path (searched nowhere) and names it in errors;
// argv[0] is what the program sees as its own name.
struct SpawnOptions {
    static constexpr int kDevNull = -1;  // the stream reads or writes /dev/null
    static constexpr int kInherit = -2;  // the stream is this program's own
    int in = kDevNull;
    int out = kDevNull;
    int err = kDevNull;
    char* const* envp = nullptr;  // the whole environment; null: this program's
    bool closeOthers = false;     // the child gets no other descriptor (not even inheritable ones)
};
// Starts the child (posix_spawn) without waiting. "spawn PROGRAM: reason"
Expected<ChildPid> spawn(const std::string& program, const std::vector<std::string>& argv,
                         const SpawnOptions& options = {});
// Starts the child in a session of its own, its standard streams on
// /dev/null, no other descriptor of ours, default signal handling, and not as
// our child: it outlives the program and leaves no zombie. Waits only until
// it runs. "spawn PROGRAM: reason" when it could not run, "fork for PROGRAM:
// reason" when no process could be made.
Status spawnDetached(const std::string& program, const std::vector<std::string>& argv);
// waitpid, resumed when interrupted: the wait status, or nullopt with WNOHANG
// while the child runs. "wait for NAME: reason"
Expected<std::optional<int>> waitPid(pid_t pid, int flags, const std::string& name);
// "kill NAME: reason"
Status kill(pid_t pid, int signal, const std::string& name);
// setpriority of the calling thread only (Linux keeps a nice value per
// thread; processes it starts inherit it). "setpriority this thread: reason"
Status niceThisThread(int nice);

}  // namespace fq::sys
