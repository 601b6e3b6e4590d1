// The system calls the host makes, one wrapper each: the only code that reads
// errno. A failure keeps the call's name, the path and errno (see Error), so
// callers test cause().code() and the text keeps the form "open /a/b: reason".
// Interrupted calls are resumed.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <spawn.h>
#include <utility>
#include <vector>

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
// Starts argv[0] (a full path) with argv in a session of its own, its
// standard streams on /dev/null, without waiting; the child's id. It outlives
// the program.
Expected<pid_t> spawnDetached(const std::vector<std::string>& argv);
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
// Sends without raising SIGPIPE; answers the bytes sent.
Expected<size_t> send(int fd, const void* data, size_t size, const std::string& path);
Expected<UniqueFd> eventFd(const std::string& path);
// The number of ready descriptors; resumed when interrupted.
Expected<int> poll(pollfd* fds, nfds_t count, int timeoutMs);

// Processes; name is the program's path in errors ("run NAME: reason").
// posix_spawn with the given actions (may be null); answers the child's pid.
Expected<pid_t> spawn(const std::string& name, const posix_spawn_file_actions_t* actions, char* const argv[]);
// waitpid resumed when interrupted; 0 with WNOHANG while the child runs.
Expected<pid_t> waitPid(pid_t pid, int* status, int flags, const std::string& name);  // "wait for"
Expected<pid_t> fork(const std::string& name);                                      // "fork for"
// A close-on-exec pipe: read end first.
Expected<std::pair<UniqueFd, UniqueFd>> pipe(const std::string& name);  // "pipe for"
// In a forked child: runs argv, and if that fails writes errno to reportFd and
// ends with 127. Only async-signal-safe calls.
[[noreturn]] void execOrReport(char* const argv[], int reportFd);
// The errno a child wrote with execOrReport, or 0 when it ran.
int readExecReport(int readFd);
// Starts program (searched nowhere: a path) with argv and envp, standard
// input from /dev/null, output and error into the given descriptors, every
// other descriptor closed. "spawn PROGRAM: reason".
Expected<pid_t> spawn(const std::string& program, char* const argv[], char* const envp[], int outFd, int errFd);
// Waits for the child; the raw status.
Expected<int> waitpid(pid_t pid, const std::string& what);
// The raw status when the child has ended, else -1.
Expected<int> waitpidNoHang(pid_t pid, const std::string& what);
Status kill(pid_t pid, int signal, const std::string& what);
// Child processes. Both ends close on exec; what names them in errors is what.
Expected<std::pair<UniqueFd, UniqueFd>> socketPair(const std::string& what);
// Sends what fits now without raising SIGPIPE; 0 when nothing fits.
Expected<size_t> sendSome(int fd, const void* data, size_t size, const std::string& path);
Status shutdownWrite(int fd, const std::string& path);
// Starts program with args (args[0] included) and the given descriptors as its
// standard input and output; standard error is inherited. "spawn PROGRAM: reason".
Expected<pid_t> spawn(const std::string& program, const std::vector<std::string>& args, int in, int out);
Status kill(pid_t pid, int signal);
// Waits for the child's end; answers its wait status.
Expected<int> waitPid(pid_t pid);

}  // namespace fq::sys
