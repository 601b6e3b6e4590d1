// The Markdown helper with its deadline, run as the real child program.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <string>

#include "convert/markdown.hpp"
#include "convert/markdown_worker.hpp"

namespace fq {
namespace {

// Shared by every test here that needs a working helper, so the call after a timeout and the calls
// from several threads all go through this one object.
const MarkdownRenderer worker(FQ_RENDER_WORKER);

TEST(MarkdownWorker, GivesExactlyTheInProcessHtml) {
    const std::string md = "# Title\n\n| a | b |\n|---|---|\n| 1 | [x](other.md) |\n\n![p](pic.png) <script>x</script>\n";
    auto html = worker.render(md, "/home/user/docs");
    ASSERT_TRUE(html) << html.error();
    EXPECT_EQ(*html, renderMarkdown(md, "/home/user/docs"));
    // An empty document is a success with empty HTML, so the result has to be tested for an error,
    // not for emptiness.
    auto empty = worker.render("", "");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(*empty, "");
}

// The loop makes 278,890 bytes of Markdown, and the HTML is larger still. A Linux pipe holds 64
// KiB by default, so neither direction fits in one go and both sides must keep reading and writing
// in turns.
TEST(MarkdownWorker, LargeTextCrossesBothPipesWhole) {
    std::string md;
    for (int i = 0; i < 10000; ++i) md += "line " + std::to_string(i) + " with *some* text\n\n";
    auto html = worker.render(md, "/tmp");
    ASSERT_TRUE(html) << html.error();
    EXPECT_EQ(*html, renderMarkdown(md, "/tmp"));
}

TEST(MarkdownWorker, PathologicalInputAnswersTheTimeoutAndTheNextCallWorks) {
    // A wide table header over many short rows: over 15 s in the parser.
    std::string md = "|";
    // About 12 kB of text becomes a huge table: 2000 columns, and 2000 rows of one cell that the
    // parser pads to full width, so 4,000,000 cells.
    for (int i = 0; i < 2000; ++i) md += "a|";
    md += "\n|";
    for (int i = 0; i < 2000; ++i) md += "-|";
    md += "\n";
    for (int i = 0; i < 2000; ++i) md += "x\n";
    const auto start = std::chrono::steady_clock::now();
    auto html = worker.render(md, "/tmp");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(html);
    EXPECT_EQ(html.error(), kTooComplex);
    // Far below the 15 s of a full parse, so passing means that the call gave up early.
    EXPECT_LT(took, std::chrono::seconds(3));
    auto next = worker.render("*ok*", "/tmp");
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(*next, "<p><em>ok</em></p>\n");
}

TEST(MarkdownWorker, OneHelperServesCallsFromSeveralThreads) {
    std::vector<std::thread> threads;
    // Atomic because four threads count into it; 4 threads times 20 texts gives the 80 expected
    // below. Each text carries its thread and round, so an answer handed to the wrong caller does
    // not match.
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const std::string md = "# T" + std::to_string(t) + " " + std::to_string(i) + "\n";
                auto html = worker.render(md, "/tmp");
                if (html && *html == renderMarkdown(md, "/tmp")) ++good;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(good.load(), 80);
}

// /bin/true starts but exits without an answer, while the second path cannot be started at all.
// The two cases must stay distinguishable by their error text.
TEST(MarkdownWorker, AHelperThatFailsOrIsMissingIsAnError) {
    auto stopped = MarkdownRenderer("/bin/true").render("# a", "/tmp");
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), kRendererStopped);
    auto missing = MarkdownRenderer("/nonexistent/folioquill-render").render("# a", "/tmp");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "could not start the Markdown renderer: the helper program folioquill-render is missing; reinstall the "
              "package folioquill");
}

}  // namespace
}  // namespace fq
