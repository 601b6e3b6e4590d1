/*
 * Resolves a program name to a full path, and starts programs either under a time limit or
 * detached. The two start functions expect such a path as argv[0] and check only that argv is not
 * empty, so a caller must catch findProgram's empty result itself.
 */
#include "registration/run_tool.hpp"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/sys.hpp"

namespace fq {
namespace {

bool isExecutableFile(const std::string& path) {
    // Folders can pass the X_OK check too, so the regular-file test is what keeps them out.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The registration's messages say "run PROGRAM" where the call says "spawn".
Error asRun(Error e) {
    if (e.op() != "spawn") return e;
    return Error::fromSystem("run", e.path(), e.code());
}

}  // namespace

std::string findProgram(std::string_view name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return isExecutableFile(path) ? path : std::string();
    }
    const char* env = std::getenv("PATH");
    // The fallback applies only when PATH is unset; a PATH set to nothing yields one empty entry
    // and so no match.
    const std::string_view path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // Terminates because start moves past each colon: for "/bin" end is 4, start becomes 5, and 5
    // <= 4 fails.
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
    auto started = sys::spawn(argv[0], argv);
    if (!started) return fail(asRun(std::move(started).takeError()));
    ChildPid child = std::move(*started);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        // Polling comes before the deadline check, so a program that has already ended reports its
        // own result even when time is up, and a limit of 0 still polls once.
        if (const auto ended = TRY(child.poll())) {
            status = *ended;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            child.end();
            return fail(argv[0] + " took longer than " + std::to_string(timeoutMs) + " ms");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The status is in wait format, so the exit code must be taken out with the macros.
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return {};
        return fail(argv[0] + " ended with code " + std::to_string(WEXITSTATUS(status)));
    }
    return fail(argv[0] + " ended by signal " + std::to_string(WTERMSIG(status)));
}

Status startDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return fail("nothing to run");
    if (auto st = sys::spawnDetached(argv[0], argv); !st) return fail(asRun(std::move(st).takeError()));
    return {};
}

}  // namespace fq
