// A child confined as the parse helpers are tries what a taken-over parser
// would try; each attempt must be refused with EPERM (Landlock refuses an
// open with EACCES), while the work a parser needs (threads, memory, reading
// its own descriptors, the system's libraries) still goes.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "sandbox/confine.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

// errno after a refused call, 0 after one that went through.
int outcome(bool ok) { return ok ? 0 : errno; }

// Read from outside: the confined child cannot open /proc itself.
std::string statusLine(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    }
    return "";
}

// Runs the attempts in a confined child; each line it reports is "name value".
std::map<std::string, std::string> attemptsWhenConfined(const std::string& secret, const std::string& writable) {
    int fds[2];
    int hold[2];  // the child waits on it until its status has been read
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(pipe(hold), 0);
    // Handed over before confinement, like a document's bytes.
    const int handed = open(secret.c_str(), O_RDONLY | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        close(hold[1]);
        std::ostringstream out;
        auto confined = sandbox::confine();
        if (!confined) {
            out << "confine " << confined.error() << "\n";
        } else {
            out << "landlock " << (confined->landlock ? "on" : "off") << "\n";
            const auto report = [&](const char* name, int value) { out << name << " " << value << "\n"; };
            report("open-secret", outcome(open(secret.c_str(), O_RDONLY | O_CLOEXEC) >= 0));
            report("open-for-write", outcome(open(writable.c_str(), O_WRONLY | O_CLOEXEC) >= 0));
            report("create", outcome(open((writable + ".new").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600) >= 0));
            report("socket-inet", outcome(socket(AF_INET, SOCK_STREAM, 0) >= 0));
            report("socket-unix", outcome(socket(AF_UNIX, SOCK_STREAM, 0) >= 0));
            char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
            report("exec", outcome(execv("/bin/true", argv) == 0));
            report("signal-parent", outcome(kill(getppid(), 0) == 0));
            report("fork", outcome(fork() >= 0));
            char byte = 0;
            report("read-handed", outcome(read(handed, &byte, 1) == 1));
            report("read-library", outcome(open("/usr/lib", O_RDONLY | O_DIRECTORY | O_CLOEXEC) >= 0));
            bool ran = false;
            std::thread([&] { ran = true; }).join();
            report("thread", ran ? 0 : -1);
        }
        const std::string text = out.str();
        (void)!write(fds[1], text.data(), text.size());
        close(fds[1]);
        char wait = 0;
        (void)!read(hold[0], &wait, 1);
        _exit(0);
    }
    close(fds[1]);
    close(hold[0]);
    if (handed >= 0) close(handed);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    text += "NoNewPrivs " + statusLine(pid, "NoNewPrivs") + "\n";
    text += "Seccomp " + statusLine(pid, "Seccomp") + "\n";
    close(hold[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the confined child ended with " << status;
    std::map<std::string, std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        out[line.substr(0, space)] = line.substr(space + 1);
    }
    return out;
}

TEST(Confine, RefusesWhatATakenOverParserWouldTry) {
    testing::TempFolder t;
    const std::string secret = t.path("id_secret");
    std::ofstream(secret) << "do not read";
    const std::string writable = t.path("notes.txt");
    std::ofstream(writable) << "do not change";
    auto seen = attemptsWhenConfined(secret, writable);
    ASSERT_FALSE(seen.count("confine")) << seen["confine"];
    const std::string eperm = std::to_string(EPERM);
    struct Case {
        const char* attempt;
        std::string expected;
    };
    const Case cases[] = {
        {"open-for-write", eperm}, {"create", eperm},      {"socket-inet", eperm}, {"socket-unix", eperm},
        {"exec", eperm},           {"signal-parent", eperm}, {"fork", eperm},
        // what a parser needs keeps working
        {"read-handed", "0"},      {"read-library", "0"},  {"thread", "0"},
        {"NoNewPrivs", "1"},       {"Seccomp", "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(seen[c.attempt], c.expected) << c.attempt;
    if (seen["landlock"] == "on") {
        EXPECT_EQ(seen["open-secret"], std::to_string(EACCES)) << "a file it was not handed";
    } else {
        std::cerr << "Landlock is not available here: a file it was not handed is readable\n";
    }
    // Nothing was changed or made on the way.
    std::ifstream kept(writable);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "do not change");
    EXPECT_NE(access((writable + ".new").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace fq
