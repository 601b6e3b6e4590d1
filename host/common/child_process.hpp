// Runs a program to its end with a time limit, collecting its standard
// output and error. The child is killed when the limit runs out, when the
// caller asks to stop, or when its output passes the cap.
#pragma once

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

namespace fq {

struct ChildRun {
    bool started = false;   // false: startError says why
    std::string startError;
    bool timedOut = false;  // killed at the limit (or on a stop request)
    bool tooMuch = false;   // killed: output past the cap
    bool exited = false;    // ended by exit(), exitCode valid
    int exitCode = 0;
    int signal = 0;         // the signal that ended it when !exited
    std::string out;
    std::string err;

    // Did not start, did not exit with 0, or was ended by us.
    bool failed() const { return !started || timedOut || tooMuch || !exited || exitCode != 0; }
    // Why it failed, as a short text ("exit status 3", "ended by signal 9",
    // "no answer within 120 s"); "" when it did not.
    std::string failure(std::chrono::milliseconds limit) const;
};

struct ChildOptions {
    std::chrono::milliseconds limit{120000};
    size_t outputCap = size_t(64) << 20;  // per stream
    // NAME=value entries set on top of this process's environment.
    std::vector<std::string> env;
    // The child's standard input: a descriptor of the caller's, which stays
    // the caller's; -1 reads /dev/null.
    int in = -1;
};

// program is a path (no search); args are the arguments after argv[0].
ChildRun runChild(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options,
                  std::stop_token stop = {});

}  // namespace fq
