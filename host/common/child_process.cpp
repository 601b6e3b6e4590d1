/*
 * Starts a program with both outputs on pipes, then works in two phases under one deadline: it
 * reads until both pipes close, then polls until the child has ended. Passing the limit or the
 * cap, or a stop request, sets a flag in ChildRun and kills the child, which skips the second
 * phase and leads to the final wait. ChildRun::failure() turns these fields into a text.
 */
#include "common/child_process.hpp"

#include <csignal>
#include <poll.h>
#include <sys/wait.h>

#include "common/sys.hpp"

extern char** environ;

namespace fq {
namespace {

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> out;
    // Keeps the '=' in the name: "LANG=C" has it at 4, so the first 5 characters, "LANG=", are
    // compared and "LANGUAGE=de" does not match. An entry without '=' gives npos + 1, which is 0,
    // and so an empty name.
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& x : extra) replaced = replaced || nameOf(x) == nameOf(entry);
        if (!replaced) out.push_back(entry);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// The pointers lead into the strings of texts, which must stay alive and unchanged while the
// result is used. The closing null marks the end of the array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

// Our own reasons come before the signal, since a child we killed would otherwise read only as
// "ended by signal 9". A limit of 1500 ms becomes "1.500000", cut to "1.500".
std::string ChildRun::failure(std::chrono::milliseconds limit) const {
    if (!started) return startError;
    if (timedOut) return "no answer within " + std::to_string(limit.count() / 1000.0).substr(0, 5) + " s";
    if (tooMuch) return "the answer was too long";
    if (!exited) return "ended by signal " + std::to_string(signal);
    if (exitCode != 0) return "exit status " + std::to_string(exitCode);
    return "";
}

ChildRun runChild(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options,
                  std::stop_token stop) {
    ChildRun run;
    auto outPipe = sys::pipe("standard output");
    auto errPipe = sys::pipe("standard error");
    if (!outPipe || !errPipe) {
        run.startError = !outPipe ? outPipe.error() : errPipe.error();
        return run;
    }
    std::vector<std::string> argTexts{program};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = mergedEnvironment(options.env);
    auto envp = pointers(envTexts);
    auto started = sys::spawn(program, argTexts,
                              {.in = options.in < 0 ? sys::SpawnOptions::kDevNull : options.in,
                               .out = outPipe->second.get(), .err = errPipe->second.get(), .envp = envp.data(),
                               .closeOthers = true});
    // The parent must drop its write ends: while one stays open, the reads below would never see
    // the end of the output.
    outPipe->second.reset();
    errPipe->second.reset();
    if (!started) {
        run.startError = started.error();
        return run;
    }
    ChildPid child = std::move(*started);
    run.started = true;

    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    UniqueFd* fds[2] = {&outPipe->first, &errPipe->first};
    std::string* sinks[2] = {&run.out, &run.err};
    bool killed = false;
    const auto end = [&](bool* why) {
        *why = true;
        killed = true;
        (void)child.signal(SIGKILL);
    };
    char buffer[65536];
    while (!killed && (*fds[0] || *fds[1])) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || stop.stop_requested()) {
            end(&run.timedOut);
            break;
        }
        pollfd polled[2];
        nfds_t count = 0;
        // Closed streams are left out of polled, so positions shift; which leads back. With only
        // standard error open, polled[0] belongs to stream 1.
        int which[2];
        for (int i = 0; i < 2; ++i) {
            if (!*fds[i]) continue;
            polled[count] = {fds[i]->get(), POLLIN, 0};
            which[count++] = i;
        }
        // Short slices so a stop request is seen soon.
        const int slice = static_cast<int>(std::min<long long>(left.count(), 200));
        auto ready = sys::poll(polled, count, slice);
        if (!ready) {
            end(&run.timedOut);
            break;
        }
        for (nfds_t k = 0; k < count; ++k) {
            if (!polled[k].revents) continue;
            const int i = which[k];
            auto n = sys::read(fds[i]->get(), buffer, sizeof buffer, "child output");
            // Zero bytes mean the child's side is closed; a read error ends the stream the same
            // way.
            if (!n || *n == 0) {
                fds[i]->reset();
                continue;
            }
            sinks[i]->append(buffer, *n);
            // The check follows the append, so a stream can exceed the cap by at most one buffer,
            // 65536 bytes.
            if (sinks[i]->size() > options.outputCap) end(&run.tooMuch);
        }
    }
    // The pipes closed, but the child may still run (it closed them itself).
    while (!killed) {
        // Waiting without a limit would let a child that closed its output hang us.
        if (std::chrono::steady_clock::now() >= deadline || stop.stop_requested()) {
            end(&run.timedOut);
            break;
        }
        // Polling no descriptors is just a pause of 20 ms between looks at the child.
        pollfd none{};
        (void)sys::poll(&none, 0, 20);
        auto status = child.poll();
        if (!status || !*status) continue;
        const int ended = **status;
        if (WIFEXITED(ended)) {
            run.exited = true;
            run.exitCode = WEXITSTATUS(ended);
        } else if (WIFSIGNALED(ended)) {
            run.signal = WTERMSIG(ended);
        }
        return run;
    }
    // Reached only after a kill, so this wait reaps the child; exited stays false.
    auto status = child.wait();
    if (status && WIFSIGNALED(*status)) run.signal = WTERMSIG(*status);
    return run;
}

}  // namespace fq
