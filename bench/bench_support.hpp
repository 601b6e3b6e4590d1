// Shared by the benchmarks: a scratch folder, wall-clock timing with the
// median of several runs, and running a reference command.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace fq::bench {

class ScratchDir {
public:
    explicit ScratchDir(const char* tag) {
        std::string tmpl = std::string("/tmp/fq-bench-") + tag + "-XXXXXX";
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    // With FQ_BENCH_KEEP set the folder stays, to look at afterwards.
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty() && !std::getenv("FQ_BENCH_KEEP")) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline double seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

inline double medianSeconds(int rounds, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) times.push_back(seconds(run));
    return median(std::move(times));
}

// The times of both, measured in turns so that a busy moment of the machine
// slows both alike.
struct Rounds {
    std::vector<double> first;
    std::vector<double> second;
};

inline Rounds alternate(int rounds, const std::function<void()>& first, const std::function<void()>& second) {
    Rounds r;
    for (int i = 0; i < rounds; ++i) {
        r.first.push_back(seconds(first));
        r.second.push_back(seconds(second));
    }
    return r;
}

// Runs the program with its output sent to /dev/null; false when it could not
// be started or ended with an error status other than "no match" (1).
inline bool runQuiet(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
}

// The machine's load averages (1, 5 and 15 minutes), to print beside figures.
inline std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace fq::bench
