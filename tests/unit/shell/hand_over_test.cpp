#include "shell/hand_over.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <utime.h>

#include "shell/instance_socket.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

using fq::HandOver;

TEST(HandOver, PayloadBothWays) {
    EXPECT_EQ(fq::handOverPayload({{"/a.md", "/b c.md"}, false}), "/a.md\n/b c.md");
    EXPECT_EQ(fq::handOverPayload({{"/a.md"}, true}), "/a.md\n::types");
    EXPECT_EQ(fq::handOverPayload({{}, true}), "::types");
    EXPECT_EQ(fq::handOverPayload({{}, false}), "");

    struct Case {
        std::string payload;
        HandOver want;
    };
    const std::vector<Case> cases = {
        {"a\n\n::types\nb", {{"a", "b"}, true}},
        {"", {{}, false}},
        {"\n\n", {{}, false}},
        {"::types", {{}, true}},
        {"/x/::types\n ::types", {{"/x/::types", " ::types"}, false}},
        {"/home/u/ä.md", {{"/home/u/ä.md"}, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(fq::readHandOverPayload(c.payload), c.want) << c.payload;
}

TEST(HandOver, FrameIsTagLengthPayloadLittleEndian) {
    const std::string frame = fq::handOverFrame({{"/a"}, true});
    const std::string want = std::string("\x31\x30\x51\x46\0\0\0\0", 8) + std::string("\x0a\0\0\0", 4) + "/a\n::types";
    EXPECT_EQ(frame, want);
    const auto h = fq::readHandOverHeader(frame);
    EXPECT_EQ(h.tag, fq::kHandOverTag);
    EXPECT_EQ(h.length, 10u);
}

namespace {

// A listener that records what reached it.
struct Window {
    std::mutex mutex;
    std::vector<HandOver> got;
    std::unique_ptr<fq::InstanceListener> listener;

    explicit Window(const std::string& folder, int timeoutMs = 2000) {
        auto l = fq::InstanceListener::start(
            folder,
            [this](HandOver h, fq::InstanceListener::Done done) {
                {
                    std::lock_guard lock(mutex);
                    got.push_back(std::move(h));
                }
                done();
            },
            timeoutMs);
        EXPECT_TRUE(l) << l.error();
        if (l) listener = std::move(*l);
    }
    std::vector<HandOver> requests() {
        std::lock_guard lock(mutex);
        return got;
    }
};

// Sends raw bytes and answers the byte read back, or -1.
int sendRaw(const std::string& socketPath, const std::string& bytes) {
    fq::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    (void)!::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd.get(), SHUT_WR);
    char c;
    return ::read(fd.get(), &c, 1) == 1 ? c : -1;
}

void setMtime(const std::string& path, time_t when) {
    timeval tv[2] = {{when, 0}, {when, 0}};
    ::utimes(path.c_str(), tv);
}

}  // namespace

TEST(InstanceSocket, FolderFromRuntimeDirElsePerUserTemp) {
    {
        fq::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
        EXPECT_EQ(fq::instanceFolder(), "/run/user/1000/folioquill");
    }
    fq::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    fq::testing::ScopedEnv tmp("TMPDIR", "/var/tmp");
    EXPECT_EQ(fq::instanceFolder(), "/var/tmp/folioquill-" + std::to_string(::getuid()));
}

TEST(InstanceSocket, FolderMustBePrivate) {
    fq::testing::TempFolder dir;
    const std::string folder = dir.path("sockets");
    ASSERT_TRUE(fq::settleInstanceFolder(folder));
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(fq::settleInstanceFolder(folder).error(), "unsafe socket folder: " + folder);
}

TEST(InstanceSocket, TheWindowTouchedLastGetsTheRequest) {
    fq::testing::TempFolder dir;
    const std::string folder = dir.mkdir("s");
    Window a(folder), b(folder), c(folder);
    ASSERT_TRUE(a.listener && b.listener && c.listener);
    setMtime(a.listener->path(), 1000);
    setMtime(b.listener->path(), 3000);
    setMtime(c.listener->path(), 2000);
    EXPECT_EQ(fq::socketsFrontFirst(folder),
              (std::vector<std::string>{b.listener->path(), c.listener->path(), a.listener->path()}));

    const HandOver request{{"/d/a.md", "/d/b.md"}, false};
    EXPECT_TRUE(fq::handToRunningWindow(folder, fq::handOverFrame(request), 2000));
    EXPECT_EQ(b.requests(), std::vector<HandOver>{request});
    EXPECT_TRUE(a.requests().empty());
    EXPECT_TRUE(c.requests().empty());

    // activating a window makes it the front-most
    a.listener->touch();
    EXPECT_TRUE(fq::handToRunningWindow(folder, fq::handOverFrame({{}, true}), 2000));
    EXPECT_EQ(a.requests(), (std::vector<HandOver>{HandOver{{}, true}}));
}

TEST(InstanceSocket, ADeadSocketIsRemovedAndSkipped) {
    fq::testing::TempFolder dir;
    const std::string folder = dir.mkdir("s");
    Window live(folder);
    ASSERT_TRUE(live.listener);
    // a crashed window leaves its socket file with nobody listening
    const std::string dead = folder + "/99999.0.sock";
    {
        fq::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, dead.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    setMtime(live.listener->path(), 1000);
    setMtime(dead, 5000);
    EXPECT_TRUE(fq::handToRunningWindow(folder, fq::handOverFrame({{"/x"}, false}), 2000));
    EXPECT_EQ(live.requests().size(), 1u);
    struct stat st;
    EXPECT_NE(::lstat(dead.c_str(), &st), 0) << "the dead socket stays";

    // no window at all
    fq::testing::TempFolder empty;
    EXPECT_FALSE(fq::handToRunningWindow(empty.root(), fq::handOverFrame({{"/x"}, false}), 2000));
}

TEST(InstanceSocket, AWindowThatDoesNotAnswerCountsAsGone) {
    fq::testing::TempFolder dir;
    const std::string folder = dir.mkdir("s");
    // listening, but never taking the connection
    const std::string path = folder + "/1.0.sock";
    fq::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd.get(), 4), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(fq::handToRunningWindow(folder, fq::handOverFrame({{"/x"}, false}), 300));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(InstanceSocket, BadRequestsChangeNothing) {
    fq::testing::TempFolder dir;
    const std::string folder = dir.mkdir("s");
    Window w(folder, 300);
    ASSERT_TRUE(w.listener);
    const std::string sock = w.listener->path();
    std::string otherTag = fq::handOverFrame({{"/x"}, false});
    otherTag[0] = 'Z';
    std::string oversized = std::string("\x31\x30\x51\x46\0\0\0\0", 8) + std::string("\x01\x00\x10\x00", 4);
    oversized += std::string(64, 'a');
    std::string shortPayload = fq::handOverFrame({{"/abcdef"}, false});
    shortPayload.resize(shortPayload.size() - 3);
    struct Case {
        const char* name;
        std::string bytes;
        int answer;
    };
    const std::vector<Case> cases = {
        {"another tag is answered and ignored", otherTag, 1},
        {"a payload over 1 MiB is refused", oversized, -1},
        {"a cut-off payload", shortPayload, -1},
        {"a cut-off header", "FQ", -1},
        {"nothing", "", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(sendRaw(sock, c.bytes), c.answer) << c.name;
    EXPECT_TRUE(w.requests().empty());
    // and the window still takes a good one
    EXPECT_EQ(sendRaw(sock, fq::handOverFrame({{"/ok"}, false})), 1);
    EXPECT_EQ(w.requests(), (std::vector<HandOver>{HandOver{{"/ok"}, false}}));
}

// Only the window's own user may hand it paths: a connection from another
// user (here nobody, from a child process) is closed unanswered and changes
// nothing. Needs root to change user.
TEST(InstanceSocket, AnotherUsersRequestIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    fq::testing::TempFolder dir;
    const std::string folder = dir.mkdir("s");
    ASSERT_EQ(::chmod(dir.root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    Window w(folder, 500);
    ASSERT_TRUE(w.listener);
    const std::string sock = w.listener->path();
    ASSERT_EQ(::chmod(sock.c_str(), 0777), 0);
    const std::string frame = fq::handOverFrame({{"/etc/shadow"}, true});

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(90);
        const int answer = sendRaw(sock, frame);
        ::_exit(answer == -1 ? 0 : 91);  // 0: refused without an answer
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "90: could not become nobody, 91: the window answered";
    EXPECT_TRUE(w.requests().empty());

    // The window still serves its own user afterwards.
    EXPECT_EQ(sendRaw(sock, fq::handOverFrame({{"/mine.md"}, false})), 1);
    ASSERT_EQ(w.requests().size(), 1u);
    EXPECT_EQ(w.requests()[0].paths, std::vector<std::string>{"/mine.md"});
}
