// The program's side of the PDF helper, against the real folioquill-pdf:
// documents handed once as descriptors, kept open, handed again to a new
// helper after one dies; errors the same as a broken PDF's.
#include "pdf/pdf_reader.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "support/make_pdf.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::PdfPageSpec;
using testing::TempFolder;
using testing::writePdf;

// The open descriptors of a running process (its fd folder's entries).
int openFiles(pid_t pid) {
    int count = 0;
    std::error_code ec;
    // The error_code forms do not throw, so a process that has gone, or whose folder cannot be
    // read, just ends the count. For the program's own pid the folder being read is itself an open
    // descriptor and is counted too, equally in each call.
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        ++count;
    }
    return count;
}

TEST(PdfReader, AnswersSizesPagesAndWordsThroughTheHelper) {
    TempFolder dir;
    const auto path = dir.path("t.pdf");
    writePdf(path, {{300, 400, {}, true}, {600, 300, {{20, 40, "Find me"}}, false}});
    PdfReader reader(FQ_PDF_WORKER);
    auto sizes = reader.pageSizes(path);
    ASSERT_TRUE(sizes) << sizes.error();
    ASSERT_EQ(sizes->size(), 2u);
    EXPECT_NEAR((*sizes)[1].width, 600, 0.01);
    auto page = reader.render(path, 0, 150);
    ASSERT_TRUE(page) << page.error();
    // Half of the page's 300 points in width, so the height is half of 400.
    EXPECT_EQ(page->width, 150);
    EXPECT_EQ(page->height, 200);
    EXPECT_EQ(page->jpeg.substr(0, 2), "\xff\xd8");
    auto lines = reader.text(path, 1);
    ASSERT_TRUE(lines) << lines.error();
    ASSERT_EQ(lines->size(), 1u);
    ASSERT_EQ((*lines)[0].size(), 2u);
    EXPECT_EQ((*lines)[0][1].text, "me");
    // The page error comes back as an answer like any other and does not cost the helper its life,
    // as the count of idle helpers below confirms.
    for (int index : {-1, 2}) {
        auto outside = reader.render(path, index, 100);
        ASSERT_FALSE(outside);
        EXPECT_EQ(outside.error(), "no such page: " + std::to_string(index + 1));
        EXPECT_FALSE(reader.text(path, index));
    }
    // one helper served every call and still runs
    EXPECT_EQ(reader.idleHelpers().size(), 1u);
}

TEST(PdfReader, ABrokenFileGivesItsReasonAndTheNextStillOpens) {
    TempFolder dir;
    const auto good = dir.path("good.pdf");
    writePdf(good, {{300, 300, {}, false}});
    dir.write("text.pdf", "just some words\n");
    dir.write("damaged.pdf", "%PDF-1.5\n" + std::string(2000, 'x') + "\n%%EOF\n");
    // Opening a pipe to read normally blocks until someone writes to it. Nobody does here, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo(dir.path("pipe.pdf").c_str(), 0600), 0);
    PdfReader reader(FQ_PDF_WORKER);
    const std::pair<std::string, std::string> cases[] = {
        {dir.path("missing.pdf"), "file not found: " + dir.path("missing.pdf")},
        {dir.path("text.pdf"), "not a PDF file: " + dir.path("text.pdf")},
        {dir.root(), "not a PDF file: " + dir.root()},
        {dir.path("pipe.pdf"), "not a PDF file: " + dir.path("pipe.pdf")},  // opened without waiting for a writer
        {dir.path("damaged.pdf"), "this PDF is damaged and cannot be shown: "},
    };
    for (const auto& [path, error] : cases) {
        auto got = reader.pageSizes(path);
        ASSERT_FALSE(got) << path;
        EXPECT_EQ(got.error().rfind(error, 0), 0u) << path << ": " << got.error();
        // Asking for the good file after every failure shows that a bad document leaves the reader
        // usable.
        ASSERT_TRUE(reader.pageSizes(good)) << "after " << path;
    }
    EXPECT_EQ(reader.openCount(), 1u);  // failures are answered, not kept
}

TEST(PdfReader, OpensOnceAndAgainWhenTheFileChanges) {
    TempFolder dir;
    const auto a = dir.path("a.pdf");
    writePdf(a, {{300, 400, {}, false}});
    // The last argument limits how many documents stay open: with 2, opening a third has to close
    // one.
    PdfReader reader(FQ_PDF_WORKER, kPdfDeadlineMs, 2);
    ASSERT_EQ((*reader.pageSizes(a))[0].width, 300);
    ASSERT_TRUE(reader.render(a, 0, 50));
    EXPECT_EQ(reader.openCount(), 1u);
    // The new version is written beside the old one and renamed over it. The path stays the same
    // but now leads to another file, while a descriptor opened earlier would still read the old
    // one.
    writePdf(a + ".new", {{500, 400, {}, false}, {500, 400, {}, false}});
    ASSERT_EQ(std::rename((a + ".new").c_str(), a.c_str()), 0);
    ASSERT_EQ((*reader.pageSizes(a))[0].width, 500);
    // Index 1 exists only in the new version, so this cannot be answered from the old document.
    // The height is 100 * 400 / 500 = 80.
    auto wide = reader.render(a, 1, 100);
    ASSERT_TRUE(wide) << wide.error();
    EXPECT_EQ(wide->height, 80);
    EXPECT_EQ(reader.openCount(), 1u);
    const auto b = dir.path("b.pdf"), c = dir.path("c.pdf");
    writePdf(b, {{100, 100, {}, false}});
    writePdf(c, {{200, 100, {}, false}});
    ASSERT_TRUE(reader.pageSizes(b));
    ASSERT_TRUE(reader.pageSizes(c));
    // Three paths have been asked for by now, yet the count stays at the limit of 2.
    EXPECT_EQ(reader.openCount(), 2u);
    // the program keeps one descriptor per open document, no more
    const int before = openFiles(::getpid());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(reader.render(c, 0, 40));
    EXPECT_EQ(openFiles(::getpid()), before);
}

TEST(PdfReader, AKilledHelperFailsItsCallAndTheNextHelperGetsTheFileAgain) {
    TempFolder dir;
    const auto path = dir.path("k.pdf");
    writePdf(path, {{300, 300, {{20, 40, "again"}}, false}});
    PdfReader reader(FQ_PDF_WORKER);
    ASSERT_TRUE(reader.pageSizes(path));
    auto idle = reader.idleHelpers();
    ASSERT_EQ(idle.size(), 1u);
    // The helper dies while idle, so the reader has no call running that could tell it so.
    ASSERT_EQ(::kill(idle[0], SIGKILL), 0);
    ::usleep(50 * 1000);
    // a new helper has not got the document: the reader hands it over again
    auto lines = reader.text(path, 0);
    ASSERT_TRUE(lines) << lines.error();
    EXPECT_EQ((*lines)[0][0].text, "again");
    auto fresh = reader.idleHelpers();
    ASSERT_EQ(fresh.size(), 1u);
    // A different process id shows that the answer came from a new helper and not from the one
    // that was killed.
    EXPECT_NE(fresh[0], idle[0]);

    // a helper that misses the deadline is killed; the call fails like a broken file
    std::vector<PdfPageSpec> pages(1, {14400, 14400, {}, true});
    const auto big = dir.path("big.pdf");
    writePdf(big, pages);
    PdfReader hurried(FQ_PDF_WORKER, 1);
    auto late = hurried.render(big, 0, 8192);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), std::string(kPdfDamaged) + kPdfReaderTooSlow);
    // The late helper must not go back among the idle ones, or its overdue answer could be taken
    // for the reply to a later call.
    EXPECT_TRUE(hurried.idleHelpers().empty());
}

TEST(PdfReader, AMissingHelperIsNamed) {
    TempFolder dir;
    const auto path = dir.path("m.pdf");
    writePdf(path, {{300, 300, {}, false}});
    // The temporary folder holds no such program, so starting it fails. The PDF itself is sound,
    // which leaves the helper as the only cause.
    auto got = PdfReader(dir.path("folioquill-pdf")).pageSizes(path);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "could not start the PDF reader: the helper program folioquill-pdf is missing; "
                           "reinstall the package folioquill");
    // Without a path to a helper only the start of the message is fixed.
    auto unnamed = PdfReader().render(path, 0, 10);
    ASSERT_FALSE(unnamed);
    EXPECT_EQ(unnamed.error().rfind("could not start the PDF reader: ", 0), 0u);
}

TEST(PdfReader, CallersAskingAtOnceShareOneOpen) {
    TempFolder dir;
    const auto a = dir.path("many.pdf");
    std::vector<PdfPageSpec> pages(400, {300, 400, {}, false});
    writePdf(a, pages);
    PdfReader reader(FQ_PDF_WORKER);
    // Each thread counts itself in and then waits until all four are there, so that the calls
    // begin as close together as possible. Both counters are atomic because the threads change
    // them at the same time.
    std::atomic<int> ready{0}, good{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&] {
            ++ready;
            while (ready < 4) std::this_thread::yield();
            if (auto s = reader.pageSizes(a); s && s->size() == 400) ++good;
        });
    }
    // The threads use the reader and the counters by reference, so they must end before the
    // results are read and those objects go away.
    for (auto& t : callers) t.join();
    EXPECT_EQ(good, 4);
    EXPECT_EQ(reader.openCount(), 1u);
    // one open: one helper was needed
    EXPECT_EQ(reader.idleHelpers().size(), 1u);
}

}  // namespace
}  // namespace fq
