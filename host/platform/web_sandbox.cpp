/*
 * Tells whether bubblewrap can build its sandbox here: both programs must be executable, then one
 * trial run of /bin/true in fresh namespaces decides.
 */
#include "platform/web_sandbox.hpp"

#include <chrono>
#include <unistd.h>

#include "common/child_process.hpp"

namespace fq {
namespace {

// Where the engine looks for them: it does not search PATH.
constexpr const char* kBwrap = "/usr/bin/bwrap";
constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";

}  // namespace

WebSandboxCheck checkWebSandbox() {
    if (::access(kBwrap, X_OK) != 0) return {false, std::string(kBwrap) + " is missing (package bubblewrap)"};
    if (::access(kDbusProxy, X_OK) != 0) {
        return {false, std::string(kDbusProxy) + " is missing (package xdg-dbus-proxy)"};
    }
    ChildOptions options;
    options.limit = std::chrono::milliseconds(5000);
    options.outputCap = 4096;
    // Namespaces are all required here except the cgroup one, whose -try form lets bwrap carry on
    // without it.
    const ChildRun run = runChild(kBwrap,
                                  {"--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--unshare-pid",
                                   "--unshare-ipc", "--unshare-net", "--unshare-uts", "--unshare-cgroup-try",
                                   "--die-with-parent", "--", "/bin/true"},
                                  options);
    if (!run.failed()) return {true, {}};
    // Text in err comes first; when it is empty, failure() words the reason for the same 5000 ms
    // limit.
    std::string why = run.err.empty() ? run.failure(options.limit) : run.err;
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    return {false, "bubblewrap cannot make its namespaces here: " + why};
}

}  // namespace fq
