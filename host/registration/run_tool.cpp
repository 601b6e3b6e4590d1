#include "registration/run_tool.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <linux/close_range.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/sys.hpp"
#include "common/unique_fd.hpp"

extern char** environ;

namespace fq {
namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<char*> argvOf(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Spawn attributes that put the child's standard streams on /dev/null.
class QuietSpawn {
public:
    QuietSpawn() {
        ::posix_spawn_file_actions_init(&actions_);
        for (int fd = 0; fd <= 2; ++fd) {
            ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
        }
    }
    ~QuietSpawn() { ::posix_spawn_file_actions_destroy(&actions_); }
    QuietSpawn(const QuietSpawn&) = delete;
    QuietSpawn& operator=(const QuietSpawn&) = delete;
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

std::string findProgram(std::string_view name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return isExecutableFile(path) ? path : std::string();
    }
    const char* env = std::getenv("PATH");
    const std::string_view path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view dir = path.substr(start, end - start);
        start = end + 1;
        // Empty and relative entries would run whatever lies in the current folder.
        if (dir.empty() || dir.front() != '/') continue;
        std::string candidate(dir);
        candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return {};
}

Status runAndWait(const std::vector<std::string>& argv, int timeoutMs) {
    if (argv.empty()) return fail("nothing to run");
    QuietSpawn quiet;
    auto args = argvOf(argv);
    const pid_t pid = TRY(sys::spawn(argv[0], quiet.actions(), args.data()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        if (TRY(sys::waitPid(pid, &status, WNOHANG, argv[0])) == pid) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            (void)sys::waitPid(pid, &status, 0, argv[0]);
            return fail(argv[0] + " took longer than " + std::to_string(timeoutMs) + " ms");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return {};
        return fail(argv[0] + " ended with code " + std::to_string(WEXITSTATUS(status)));
    }
    return fail(argv[0] + " ended by signal " + std::to_string(WTERMSIG(status)));
}

Status startDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return fail("nothing to run");
    // Everything the children use is made before the fork: after it only
    // async-signal-safe calls are allowed.
    auto args = argvOf(argv);
    UniqueFd null = TRY(sys::open("/dev/null", O_RDWR | O_CLOEXEC));
    auto [readEnd, writeEnd] = TRY(sys::pipe(argv[0]));

    const pid_t middle = TRY(sys::fork(argv[0]));
    if (middle == 0) {
        ::setsid();
        const pid_t child = ::fork();
        if (child != 0) ::_exit(child < 0 ? 1 : 0);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null.get(), fd);
        // The settings program must not keep the window's sockets and files open.
        (void)::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        sys::execOrReport(args.data(), writeEnd.get());
    }
    writeEnd.reset();
    int status = 0;
    (void)sys::waitPid(middle, &status, 0, argv[0]);
    if (const int err = sys::readExecReport(readEnd.get()); err != 0) return failSystem("run", argv[0], err);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return failSystem("fork for", argv[0], EAGAIN);
    return {};
}

}  // namespace fq
