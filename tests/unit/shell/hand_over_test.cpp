/*
 * Exercises how a later start passes paths and a flag to a window that is already running. The
 * HandOver tests cover the bytes: handOverFrame builds a tag, a length and a payload, and
 * parseHandOver turns them back or gives an error. The InstanceSocket tests use real Unix sockets
 * in a temporary folder, which has to be private before anything is sent through it.
 * handToRunningWindow then tries the sockets there, last touched first, until one answers. The
 * listener works beside the test thread, so what it received is kept behind a mutex.
 */
#include "shell/hand_over.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

#include "shell/instance_socket.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

using fq::HandOver;

// Names a file system allows: every byte but NUL and the slash's meaning.
TEST(HandOver, AnyByteButNulSurvivesTheWire) {
    // A path equal to ::types must come back as a path, though in the older line form that text is
    // the flag. 70000 bytes do not fit a 16-bit length, and an empty path list is valid with
    // either flag.
    const std::vector<HandOver> cases = {
        {{"/d/a.md", "/d/b c.md"}, false},
        {{"/d/line\nfeed.md", "/d/tab\there.md"}, true},
        {{"/d/\"double\" and 'single'.md", "/d/back\\slash.md"}, false},
        {{std::string("/d/latin1-\xe9\xff.md"), std::string("/d/\x01\x7f\x80.txt")}, false},
        {{"/d/\n", "/d/::types", "::types", "\n\n"}, false},
        {{std::string(70000, 'x')}, true},
        {{}, true},
        {{}, false},
    };
    for (const auto& c : cases) {
        const auto back = fq::parseHandOver(fq::handOverFrame(c));
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, c);
    }
}

// Pins the exact bytes: 8 of tag, a 4-byte length with the low byte first, then the payload of a
// zero mark, the flag and each path behind its own 4-byte length. Here the payload is 2 + (4 + 2)
// + (4 + 4) = 16 bytes, and the header's length counts only that.
TEST(HandOver, FrameLayout) {
    const std::string frame = fq::handOverFrame({{"/a", "/b\nc"}, true});
    const std::string want = std::string("\x31\x30\x51\x46\0\0\0\0", 8) + std::string("\x10\0\0\0", 4) +
                             std::string("\0\x01", 2) + std::string("\x02\0\0\0", 4) + "/a" +
                             std::string("\x04\0\0\0", 4) + "/b\nc";
    EXPECT_EQ(frame, want);
    const auto h = fq::readHandOverHeader(frame);
    EXPECT_EQ(h.tag, fq::kHandOverTag);
    EXPECT_EQ(h.length, 16u);
}

// Starts of earlier versions send the paths as lines.
TEST(HandOver, LinePayloadOfEarlierStartsIsStillRead) {
    struct Case {
        std::string payload;
        HandOver want;
    };
    // Only a line that is exactly ::types sets the flag, wherever it stands; with a folder or a
    // space before it the line is a path. Blank lines are skipped, so "a\n\n::types\nb" gives the
    // paths a and b with the flag set.
    const std::vector<Case> cases = {
        {"/a.md\n/b c.md", {{"/a.md", "/b c.md"}, false}},
        {"a\n\n::types\nb", {{"a", "b"}, true}},
        {"", {{}, false}},
        {"\n\n", {{}, false}},
        {"::types", {{}, true}},
        {"/x/::types\n ::types", {{"/x/::types", " ::types"}, false}},
        {"/home/u/ä.md", {{"/home/u/ä.md"}, false}},
    };
    for (const auto& c : cases) {
        const auto got = fq::parseHandOverPayload(c.payload);
        ASSERT_TRUE(got) << c.payload;
        EXPECT_EQ(*got, c.want) << c.payload;
    }
}

TEST(HandOver, MalformedFramesAreRefusedWithTheirCause) {
    // Wraps a payload in a correct tag and length, so that a refusal can only come from the
    // payload itself. A 9-byte payload gets the length bytes 9, 0, 0, 0.
    const auto frameOf = [](const std::string& payload) {
        std::string f = std::string("\x31\x30\x51\x46\0\0\0\0", 8);
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>((payload.size() >> (8 * i)) & 0xFF));
        return f + payload;
    };
    std::string otherTag = fq::handOverFrame({{"/x"}, false});
    otherTag[1] = 'Z';
    std::string longer = fq::handOverFrame({{"/x"}, false}) + "y";
    struct Case {
        const char* name;
        std::string frame;
        std::string error;
    };
    // Framed payloads start with the mark and the flag. In "length past the end" the path claims 5
    // bytes and 3 are left. The largest 32-bit length matters because adding it to an offset in 32
    // bits would wrap round and seem to fit. The last case starts without the mark, so the NUL
    // must be caught in the line form as well.
    const std::vector<Case> cases = {
        {"empty", "", "not a hand-over"},
        {"short header", "FQ01", "not a hand-over"},
        {"another tag", otherTag, "not a hand-over"},
        {"bytes beyond the length", longer, "hand-over length does not match"},
        {"mark without flags", frameOf(std::string(1, '\0')), "hand-over payload is malformed"},
        {"cut-off length", frameOf(std::string("\0\0\x05\0", 4)), "hand-over payload is malformed"},
        {"length past the end", frameOf(std::string("\0\0\x05\0\0\0/ab", 9)), "hand-over payload is malformed"},
        {"length of 4 GiB", frameOf(std::string("\0\0\xff\xff\xff\xff/ab", 9)), "hand-over payload is malformed"},
        {"empty path", frameOf(std::string("\0\0\0\0\0\0", 6)), "hand-over payload is malformed"},
        {"NUL in a path", frameOf(std::string("\0\0\x03\0\0\0/\0b", 9)), "hand-over payload is malformed"},
        {"NUL in a line of the older form", frameOf(std::string("/a/notes.md\n/b\0/c.md", 20)), "hand-over payload is malformed"},
    };
    for (const auto& c : cases) {
        const auto got = fq::parseHandOver(c.frame);
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error(), c.error) << c.name;
    }
}

// Whatever arrives cut off, the decoder answers an error and reads nothing
// outside what it was given (run under the sanitizers this also proves it).
TEST(HandOver, EveryCutOffFrameIsRefused) {
    const std::string frame = fq::handOverFrame({{"/a\nb", std::string("/\xff")}, true});
    // Stops one short of the whole frame, which is valid. The first 12 prefixes cut the header,
    // the longer ones leave fewer payload bytes than the header announces.
    for (size_t n = 0; n < frame.size(); ++n) {
        EXPECT_FALSE(fq::parseHandOver(frame.substr(0, n))) << n;
    }
}

namespace {

// A listener that records what reached it.
struct Window {
    std::mutex mutex;
    std::vector<HandOver> got;
    // Declared last, so it is destroyed first, while the mutex and the list its callback uses
    // still exist.
    std::unique_ptr<fq::InstanceListener> listener;

    // The callback keeps this, so a Window must stay where it was built. A failed start is
    // recorded as a test failure and leaves listener null, which is why tests assert it before
    // use.
    explicit Window(const std::string& folder, int timeoutMs = 2000) {
        auto l = fq::InstanceListener::start(
            folder,
            [this](HandOver h) {
                std::lock_guard lock(mutex);
                got.push_back(std::move(h));
            },
            timeoutMs);
        EXPECT_TRUE(l) << l.error();
        if (l) listener = std::move(*l);
    }
    // Returns a copy made under the lock. Tests call it right after the answer arrives, which
    // relies on the callback having run before the listener answers.
    std::vector<HandOver> requests() {
        std::lock_guard lock(mutex);
        return got;
    }
};

// Sends raw bytes and answers the byte read back, or -1.
int sendRaw(const std::string& socketPath, const std::string& bytes) {
    // The sending side is shut down after the bytes, so the listener sees the end of a cut-off
    // request at once instead of waiting for the rest. -1 stands for a failed connect as well as
    // for a close without an answer.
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

std::string privateFolder(const fq::testing::TempFolder& dir) {
    const std::string folder = dir.path("s");
    EXPECT_TRUE(fq::settleInstanceFolder(folder));
    return folder;
}

// A connection that sends nothing and stays open.
fq::UniqueFd idleConnection(const std::string& socketPath) {
    fq::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

// lstat looks at a link itself, not its target. The mask drops the file type and keeps the
// permission and special bits.
mode_t modeOf(const std::string& path) {
    struct stat st{};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Fixed times decide the order in which sockets are tried; those of sockets made in quick
// succession could be equal.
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

// settleInstanceFolder has three outcomes here: an empty text when there is nothing to tell, a
// message when it had to set the mode back, and an error for what it refuses to touch.
TEST(InstanceSocket, FolderIsMadeOursAlone) {
    fq::testing::TempFolder dir;
    const std::string folder = dir.path("sockets");
    auto made = fq::settleInstanceFolder(folder);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, "");
    EXPECT_EQ(modeOf(folder), 0700u);

    // a folder of ours that others may enter is set back, and says so
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    auto repaired = fq::settleInstanceFolder(folder);
    ASSERT_TRUE(repaired) << repaired.error();
    EXPECT_EQ(*repaired, "socket folder " + folder + " had mode 0755; set to 0700");
    EXPECT_EQ(modeOf(folder), 0700u);

    // never followed, never changed: a link, or something that is no folder
    const std::string target = dir.mkdir("elsewhere");
    // 0755 makes a chmod through the link visible: it would leave 0700 on the target.
    ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
    const std::string link = dir.path("link");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(fq::settleInstanceFolder(link).error(), "unsafe socket folder: " + link + " (a link)");
    EXPECT_EQ(modeOf(target), 0755u);
    const std::string file = dir.write("file", "x");
    EXPECT_EQ(fq::settleInstanceFolder(file).error(), "unsafe socket folder: " + file + " (not a folder)");
}

// Before a byte goes out, the folder must be a private one of ours: a
// window found anywhere else is not trusted with the paths.
TEST(InstanceSocket, NothingIsSentThroughAFolderThatIsNotOursAlone) {
    fq::testing::TempFolder dir;
    const std::string folder = privateFolder(dir);
    Window w(folder);
    ASSERT_TRUE(w.listener);
    const std::string frame = fq::handOverFrame({{"/home/me/secret plans.md"}, false});

    // The listener is running throughout, so false can only come from the check of the folder.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_FALSE(fq::handToRunningWindow(folder, frame, 1000)) << "mode 0755";
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);

    const std::string link = dir.path("link");
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
    EXPECT_FALSE(fq::handToRunningWindow(link, frame, 1000)) << "a link";

    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_TRUE(nobody);
        // another user made the folder first, with a listener inside
        ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        EXPECT_FALSE(fq::handToRunningWindow(folder, frame, 1000)) << "another user's folder";
        EXPECT_FALSE(fq::settleInstanceFolder(folder));
        ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    }
    EXPECT_TRUE(w.requests().empty());
    // the same window in a private folder is found
    EXPECT_TRUE(fq::handToRunningWindow(folder, frame, 1000));
    EXPECT_EQ(w.requests().size(), 1u);
}

// A listener of another user in our folder (only root can put one there)
// hears nothing: the sender checks its peer before writing.
TEST(InstanceSocket, AListenerOfAnotherUserGetsNoByte) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    fq::testing::TempFolder dir;
    const std::string folder = privateFolder(dir);
    const std::string path = folder + "/1.0.sock";
    // The child reports through this pipe: L once it listens, then B if bytes reached it or N if
    // the connection ended without any.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // answers like a window and reports how many bytes it was sent
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        // Bound while still root, because nobody cannot create a file in the 0700 folder.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(90);
        // The group goes first, as it can no longer be changed once root is given up. listen comes
        // after both, because Linux shows a connecting peer the credentials held at the time of
        // listen.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(91);
        if (::listen(fd, 4) != 0) ::_exit(92);
        (void)!::write(report[1], "L", 1);
        const int c = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        const ssize_t n = ::read(c, buffer, sizeof buffer);
        (void)!::write(c, "\x01", 1);
        const char got = n > 0 ? 'B' : 'N';
        (void)!::write(report[1], &got, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    char ready = 0;
    // Waits until the child listens; otherwise a failed connect would also give false and prove
    // nothing. With the parent's write end closed, a child that died early ends this read instead
    // of blocking it.
    ASSERT_EQ(::read(report[0], &ready, 1), 1);
    EXPECT_FALSE(fq::handToRunningWindow(folder, fq::handOverFrame({{"/home/me/a.md"}, false}), 1000));
    ::kill(child, SIGTERM);
    char got = 0;
    const bool reported = ::read(report[0], &got, 1) == 1;
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(reported && got == 'B') << "the other user's listener was sent the paths";
}

// A local program that connects and sends nothing holds up no one: each
// connection is read on its own, and the oldest gives way when too many wait.
TEST(InstanceSocket, IdleConnectionsDoNotHoldTheWindow) {
    fq::testing::TempFolder dir;
    const std::string folder = privateFolder(dir);
    // The 5 s deadline is longer than the 2 s the sender waits, so the request cannot get through
    // merely because idle connections ran out.
    Window w(folder, 5000);
    ASSERT_TRUE(w.listener);
    std::vector<fq::UniqueFd> idle;
    for (int i = 0; i < 40; ++i) idle.push_back(idleConnection(w.listener->path()));
    const HandOver request{{"/d/a.md"}, true};
    EXPECT_TRUE(fq::handToRunningWindow(folder, fq::handOverFrame(request), 2000));
    EXPECT_EQ(w.requests(), std::vector<HandOver>{request});

    // and one that stays idle is closed at its deadline
    Window quick(folder, 200);
    ASSERT_TRUE(quick.listener);
    fq::UniqueFd lone = idleConnection(quick.listener->path());
    // Without a limit the read would block for good if the listener kept the connection. After 3 s
    // it gives -1, while 0 means the other side closed.
    const timeval limit{3, 0};
    ::setsockopt(lone.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char c;
    EXPECT_EQ(::read(lone.get(), &c, 1), 0) << "still open";
}

TEST(InstanceSocket, TheWindowTouchedLastGetsTheRequest) {
    fq::testing::TempFolder dir;
    const std::string folder = privateFolder(dir);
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
    const std::string folder = privateFolder(dir);
    Window live(folder);
    ASSERT_TRUE(live.listener);
    // a crashed window leaves its socket file with nobody listening
    const std::string dead = folder + "/99999.0.sock";
    {
        // Bound but never listening; closing the descriptor leaves the file, and a connect to it
        // is refused.
        fq::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, dead.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    setMtime(live.listener->path(), 1000);
    // The dead socket is the newest, so it is tried before the live one.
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
    const std::string folder = privateFolder(dir);
    // listening, but never taking the connection
    const std::string path = folder + "/1.0.sock";
    // With a listen queue the sender's connect and write succeed although nobody accepts, so only
    // its 300 ms wait for the answer can end the attempt.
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
    const std::string folder = privateFolder(dir);
    Window w(folder, 300);
    ASSERT_TRUE(w.listener);
    const std::string sock = w.listener->path();
    std::string otherTag = fq::handOverFrame({{"/x"}, false});
    otherTag[0] = 'Z';
    // The length bytes read 0x00100001, that is 1048577, one more than 1 MiB.
    std::string oversized = std::string("\x31\x30\x51\x46\0\0\0\0", 8) + std::string("\x01\x00\x10\x00", 4);
    oversized += std::string(64, 'a');
    std::string shortPayload = fq::handOverFrame({{"/abcdef"}, false});
    // The header still announces 13 payload bytes, 2 + 4 + 7, and 10 follow.
    shortPayload.resize(shortPayload.size() - 3);
    std::string nulInPath = fq::handOverFrame({{"/abc"}, false});
    // Replaces the b of /abc. The length stays right, so only the check for NUL can refuse it.
    nulInPath[nulInPath.size() - 2] = '\0';
    struct Case {
        const char* name;
        std::string bytes;
        int answer;
    };
    // 1 is the byte of acknowledgement, -1 a connection closed without one. A foreign tag is
    // acknowledged too, yet must not reach the callback.
    const std::vector<Case> cases = {
        {"another tag is answered and ignored", otherTag, 1},
        {"a payload over 1 MiB is refused", oversized, -1},
        {"a cut-off payload", shortPayload, -1},
        {"a cut-off header", "FQ", -1},
        {"a framed payload with a NUL in a path", nulInPath, -1},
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
    const std::string folder = privateFolder(dir);
    // sendRaw gives -1 for a failed connect too, so the folder and socket modes are widened for
    // nobody; the refusal is meant to come from the listener's check of its peer.
    ASSERT_EQ(::chmod(dir.root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    Window w(folder, 500);
    ASSERT_TRUE(w.listener);
    const std::string sock = w.listener->path();
    ASSERT_EQ(::chmod(sock.c_str(), 0777), 0);
    const std::string frame = fq::handOverFrame({{"/etc/shadow"}, true});

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so its copies of the parent's objects, such as the listener
    // and the temporary folder, are not destroyed here.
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
