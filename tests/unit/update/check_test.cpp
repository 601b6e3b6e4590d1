// The update check against a real HTTP server on loopback.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/loopback_http.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "update/download.hpp"
#include "update/sha256.hpp"
#include "update/update_check.hpp"

namespace fq {
namespace {

using testing::LoopbackHttp;
using testing::ScopedEnv;
using testing::TempFolder;
using namespace std::chrono_literals;

std::string sha256Of(std::string_view bytes) {
    Sha256 h;
    h.update(bytes);
    return h.hex();
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    // With the error code a missing folder gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// A feed server with one release; tests change what it answers.
struct Site {
    std::string archive = std::string(300000, 'x') + "archive";
    // Computed from archive, which therefore has to be declared first.
    std::string digest = sha256Of(archive);
    std::string version = "1.6.0";
    LoopbackHttp::Response feedAnswer;  // status 0: the normal feed
    LoopbackHttp::Response archiveAnswer;
    bool customFeed = false;
    bool customArchive = false;
    // Counted on the server's threads and read by the test's thread, hence atomic.
    std::atomic<int> archiveRequests{0};
    std::unique_ptr<LoopbackHttp> server;

    Site() {
        // The handler reads this object's members at request time, so a test may change version or
        // digest after construction, before it starts a check. server is the last member and so is
        // destroyed first, joining its threads while the members they use still exist.
        server = std::make_unique<LoopbackHttp>([this](const std::string& path) {
            if (path == "/folioquill/latest.json") {
                if (customFeed) return feedAnswer;
                LoopbackHttp::Response r;
                r.body = nlohmann::json{{"version", version}, {"url", server->url("/Folioquill.tar.gz")},
                                        {"sha256", digest}, {"notes", "Notes"}, {"published", "2026-12-01"}}
                             .dump();
                return r;
            }
            if (path == "/Folioquill.tar.gz") {
                ++archiveRequests;
                if (customArchive) return archiveAnswer;
                LoopbackHttp::Response r;
                r.body = archive;
                return r;
            }
            LoopbackHttp::Response r;
            r.status = 404;
            r.reason = "Not Found";
            return r;
        });
    }
    std::string feed() const { return server->url("/folioquill/latest.json"); }
};

// Member order matters: updates needs temp, and the constructor needs the running site for the
// feed address. checker is declared last, so the fixture lets go of it before the counter its
// callback increments, the variable and the server.
struct Fixture {
    TempFolder temp;
    Site site;
    std::string updates = temp.path("local/Folioquill/updates");
    std::unique_ptr<ScopedEnv> env;
    std::atomic<int> notified{0};
    std::shared_ptr<UpdateChecker> checker;

    explicit Fixture(UpdateSettings tweak = {}) {
        // The variable takes precedence over builtInFeed, which keeps these tests on loopback. The
        // blanks and the newline around the address check that they are trimmed.
        env = std::make_unique<ScopedEnv>("FOLIOQUILL_UPDATE_FEED", "  " + site.feed() + "\n");
        UpdateSettings s = std::move(tweak);
        // These fields are set after tweak is taken over, so a test can adjust limits but not the
        // version, feed, folder or installed answer.
        s.version = "1.5.0";
        s.builtInFeed = "https://updates.folioquill.example/folioquill/latest.json";
        s.updatesDir = updates;
        s.installed = [] { return true; };
        checker = std::make_shared<UpdateChecker>(s, [this](const UpdateState&) { ++notified; });
    }
};

TEST(UpdateCheck, EmptyRecordBeforeTheFirstCheck) {
    Fixture f;
    const UpdateState s = f.checker->state();
    EXPECT_FALSE(s.checked);
    EXPECT_EQ(s.current, "");
    EXPECT_EQ(updateStateJson(s), R"({"checked":false,"current":"","available":false,"ready":false,"installed":false})");
}

TEST(UpdateCheck, NewerVersionIsDownloadedVerifiedAndOlderArchiveRemoved) {
    Fixture f;
    std::filesystem::create_directories(f.updates);
    f.temp.write("local/Folioquill/updates/Folioquill-1.4.0.tar.gz", "old");
    // The check runs to its end inside this call, so the state can be read right after. The result
    // says whether this call ran a check, not whether it succeeded: the failure tests below also
    // expect true.
    ASSERT_TRUE(f.checker->checkUpdate());
    const UpdateState s = f.checker->state();
    EXPECT_TRUE(s.checked);
    EXPECT_EQ(s.current, "1.5.0");
    EXPECT_TRUE(s.available);
    EXPECT_EQ(s.version, "1.6.0");
    EXPECT_EQ(s.notes, "Notes");
    EXPECT_EQ(s.published, "2026-12-01");
    EXPECT_TRUE(s.ready) << s.error;
    EXPECT_TRUE(s.installed);
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(s.path, f.updates + "/Folioquill-1.6.0.tar.gz");
    // The 1.4.0 archive is gone, and no .part file remains beside the new one.
    EXPECT_EQ(filesIn(f.updates), std::vector<std::string>{"Folioquill-1.6.0.tar.gz"});
    EXPECT_EQ(f.notified.load(), 1);

    // The feed request carries the program's name and asks past caches.
    const auto seen = f.site.server->requestTexts();
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen[0].find("User-Agent: Folioquill/1.5.0 (Linux)\r\n"), std::string::npos) << seen[0];
    EXPECT_NE(seen[0].find("Cache-Control: no-cache\r\n"), std::string::npos) << seen[0];

    // Again: the archive on disk serves, the server sees no download.
    const int before = f.site.archiveRequests.load();
    ASSERT_TRUE(f.checker->checkUpdate());
    EXPECT_TRUE(f.checker->state().ready);
    EXPECT_EQ(f.site.archiveRequests.load(), before);
    EXPECT_EQ(f.notified.load(), 2);
}

TEST(UpdateCheck, AnswersThatAreNotNewer) {
    for (const char* version : {"1.5.0", "1.4.9", "1.5.0-beta", "1.5.0.1"}) {
        Fixture f;
        f.site.version = version;
        ASSERT_TRUE(f.checker->checkUpdate());
        const UpdateState s = f.checker->state();
        EXPECT_TRUE(s.checked) << version;
        EXPECT_FALSE(s.available) << version;
        EXPECT_EQ(s.error, "") << version;
        EXPECT_EQ(s.version, "") << version;
        EXPECT_EQ(f.site.archiveRequests.load(), 0) << version;
    }
}

TEST(UpdateCheck, FeedFailuresBecomeTheStatesError) {
    struct Case {
        const char* name;
        LoopbackHttp::Response answer;
        std::string prefix;
    };
    LoopbackHttp::Response notFound;
    notFound.status = 404;
    notFound.reason = "Not Found";
    LoopbackHttp::Response serverError;
    serverError.status = 503;
    serverError.reason = "Service Unavailable";
    LoopbackHttp::Response notJson;
    notJson.body = "<html>maintenance</html>";
    LoopbackHttp::Response huge;
    // The JSON is well formed, so an uncut body would parse; "not valid" therefore comes from its
    // size.
    huge.body = "{\"notes\":\"" + std::string(2 * 1024 * 1024, 'n') + "\"}";
    LoopbackHttp::Response incomplete;
    // 63 digits, one short of a SHA-256 in hex. Version and url are present, so the digest alone
    // makes the feed incomplete.
    incomplete.body = R"({"version":"1.6.0","url":"http://x/a","sha256":")" + std::string(63, 'a') + "\"}";
    const Case cases[] = {
        {"404", notFound, "update feed answered 404 Not Found"},
        {"503", serverError, "update feed answered 503 Service Unavailable"},
        {"not json", notJson, "update feed is not valid: "},
        {"over 1 MiB", huge, "update feed is not valid: "},
        {"incomplete", incomplete, "update feed is incomplete"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.site.customFeed = true;
        f.site.feedAnswer = c.answer;
        ASSERT_TRUE(f.checker->checkUpdate());
        const UpdateState s = f.checker->state();
        EXPECT_TRUE(s.checked) << c.name;
        EXPECT_FALSE(s.available) << c.name;
        EXPECT_FALSE(s.ready) << c.name;
        EXPECT_TRUE(s.error.starts_with(c.prefix)) << c.name << ": " << s.error;
        EXPECT_EQ(f.notified.load(), 1) << c.name;
    }
}

TEST(UpdateCheck, SlowFeedEndsAtTheTimeLimit) {
    UpdateSettings limits;
    limits.feed.timeout = 300ms;
    Fixture f(limits);
    f.site.customFeed = true;
    f.site.feedAnswer.delayMs = 3000;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(f.checker->checkUpdate());
    // The answer is held back for 3000 ms and the limit is 300 ms, so ending below 2500 ms shows
    // that the limit ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    const UpdateState s = f.checker->state();
    EXPECT_TRUE(s.checked);
    EXPECT_NE(s.error.find("timed out"), std::string::npos) << s.error;  // libcurl's own text
}

TEST(UpdateCheck, BuiltInFeedThatCannotBeReachedFailsHarmlessly) {
    Fixture f;
    // Unsets the variable the fixture set, so that builtInFeed is used. It is destroyed before the
    // fixture, which keeps the restores in the right order. Names under .example are reserved and
    // do not resolve in public DNS.
    ScopedEnv none("FOLIOQUILL_UPDATE_FEED", "");
    UpdateSettings s;
    s.version = "1.5.0";
    s.builtInFeed = "https://updates.folioquill.example/folioquill/latest.json";
    s.updatesDir = f.updates;
    s.feed.timeout = 5s;
    // The checker is given no callback here, and the check must still finish.
    UpdateChecker checker(s, nullptr);
    ASSERT_TRUE(checker.checkUpdate());
    EXPECT_TRUE(checker.state().checked);
    EXPECT_FALSE(checker.state().error.empty());
    // The updates folder must not be created when the feed gives no release.
    EXPECT_FALSE(std::filesystem::exists(f.updates));
}

TEST(UpdateCheck, DigestInCapitalsMatches) {
    Fixture f;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (auto& c : f.site.digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(f.checker->checkUpdate());
    EXPECT_TRUE(f.checker->state().ready) << f.checker->state().error;
}

TEST(UpdateCheck, FailedDownloadsLeaveNothingBehind) {
    struct Case {
        const char* name;
        bool lie;  // the feed's digest is of other bytes
        LoopbackHttp::Response answer;
        bool custom;
        std::string prefix;
    };
    LoopbackHttp::Response cut;
    cut.body = std::string(400000, 'c');
    // Content-Length still announces 400,000 bytes, so the client sees the connection end
    // half-way.
    cut.sendOnly = 200000;
    LoopbackHttp::Response gone;
    gone.status = 410;
    gone.reason = "Gone";
    const Case cases[] = {
        {"digest differs", true, {}, false,
         "the downloaded installer does not match the published SHA-256; not installed"},
        {"cut half-way", false, cut, true, ""},
        {"410", false, gone, true, "installer download answered 410 Gone"},
    };
    for (const auto& c : cases) {
        Fixture f;
        if (c.lie) f.site.digest = sha256Of("other bytes");
        f.site.customArchive = c.custom;
        f.site.archiveAnswer = c.answer;
        std::filesystem::create_directories(f.updates);
        // An older archive that must survive: it may be removed only once the new one has been
        // verified.
        f.temp.write("local/Folioquill/updates/Folioquill-1.4.0.tar.gz", "old");
        ASSERT_TRUE(f.checker->checkUpdate());
        const UpdateState s = f.checker->state();
        EXPECT_TRUE(s.available) << c.name;  // the feed named it; only its archive is missing
        EXPECT_EQ(s.version, "1.6.0") << c.name;
        EXPECT_FALSE(s.ready) << c.name;
        EXPECT_FALSE(s.error.empty()) << c.name;
        EXPECT_TRUE(s.error.starts_with(c.prefix)) << c.name << ": " << s.error;
        // No .part, no new archive; the older one is still there.
        EXPECT_EQ(filesIn(f.updates), std::vector<std::string>{"Folioquill-1.4.0.tar.gz"}) << c.name;
    }
}

TEST(UpdateCheck, BodyLongerThanTheLimitIsCutAndFailsTheDigest) {
    UpdateSettings limits;
    // The archive has 300,007 bytes. Passing the limit gives no message of its own; the failure
    // shows up because the digest is that of other bytes.
    limits.download.maxBytes = 1000;
    Fixture f(limits);
    ASSERT_TRUE(f.checker->checkUpdate());
    EXPECT_EQ(f.checker->state().error,
              "the downloaded installer does not match the published SHA-256; not installed");
    EXPECT_TRUE(filesIn(f.updates).empty());
}

TEST(UpdateCheck, TwoChecksAtOnceMakeOneRequestAndOneReport) {
    Fixture f;
    f.site.customArchive = true;
    f.site.archiveAnswer.body = f.site.archive;
    // The bytes are the good ones, only late, so the first check is still downloading when the
    // second call is made. The request is counted before the delay, which lets the loop below go
    // on at once.
    f.site.archiveAnswer.delayMs = 600;
    std::atomic<int> ran{0};
    std::thread first([&] { ran += f.checker->checkUpdate(); });
    // The second arrives while the first downloads.
    while (f.site.archiveRequests.load() == 0) std::this_thread::sleep_for(5ms);
    // The second call gives up with false instead of waiting, and it makes no report.
    EXPECT_FALSE(f.checker->checkUpdate());
    first.join();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(f.notified.load(), 1);
    EXPECT_EQ(f.site.archiveRequests.load(), 1);
    EXPECT_TRUE(f.checker->state().ready) << f.checker->state().error;
}

TEST(UpdateCheck, StartCheckWaitsThenReports) {
    Fixture f;
    const auto start = std::chrono::steady_clock::now();
    // Returns without waiting for the check, so the count is still 0 on the next line. The loop
    // gives up after 10 s rather than hang.
    UpdateChecker::startCheck(f.checker, 200ms);
    EXPECT_EQ(f.notified.load(), 0);
    while (f.notified.load() == 0 && std::chrono::steady_clock::now() - start < 10s) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(f.notified.load(), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

TEST(FileSha256, DigestOfAFileAndErrors) {
    TempFolder t;
    const std::string p = t.write("a.bin", "abc");
    // The well-known SHA-256 test value for "abc".
    EXPECT_EQ(*fileSHA256(p), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    auto missing = fileSHA256(t.path("none"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace fq

namespace fq {
namespace {

// Writes past a file-size limit fail as a full disk does, without needing one.
struct FileSizeLimit {
    rlimit old{};
    void (*oldHandler)(int);
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ would end the process by default; when it is ignored, the write fails with
        // EFBIG, "File too large".
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit now = old;
        // Only the soft limit is lowered. An unprivileged process may raise that again up to the
        // hard limit, but could not undo a lowered hard limit.
        now.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        // The handler goes back after the limit, so no write can meet the low limit with the
        // default action in force.
        std::signal(SIGXFSZ, oldHandler);
    }
};

TEST(UpdateCheck, DiskFullWhileDownloadingLeavesNoPart) {
    Fixture f;
    std::filesystem::create_directories(f.updates);
    {
        // The limit holds for the whole process, so the block ends it before the results are
        // checked.
        FileSizeLimit limit(100000);  // the archive is 300,007 bytes
        ASSERT_TRUE(f.checker->checkUpdate());
    }
    const UpdateState s = f.checker->state();
    EXPECT_FALSE(s.ready);
    EXPECT_TRUE(s.error.starts_with("write " + f.updates + "/Folioquill-1.6.0.tar.gz.part: File too large"))
        << s.error;
    EXPECT_TRUE(filesIn(f.updates).empty());
}

}  // namespace
}  // namespace fq
