/*
 * Builds folder trees, searches them and checks the answer: files whose name matches, lines that
 * contain the query, and a truncated mark when a limit cut the search short. lkSearch takes a
 * start folder and a query and returns JSON, while the last test hands searchDir its own sink to
 * watch the results arrive one by one. Name hits and line hits come from the same walk, so
 * reaching a limit ends both. The expected lists rely on that walk going in byte order. The
 * shortening of a matching line is tested apart from the walk, through snippet.
 */
#include "shell/document_functions.hpp"
#include "documents/search.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::TempFolder;
using Json = nlohmann::ordered_json;

// The UTF-8 form of the one-character ellipsis, three bytes long, which snippet puts where it cut
// a line.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

std::vector<std::string> field(const Json& list, const char* key) {
    std::vector<std::string> out;
    for (const auto& h : list) out.push_back(h[key].is_string() ? h[key].get<std::string>() : h[key].dump());
    return out;
}

// Lines of the form "filler <word> filler", one per number.
std::string linesWith(std::string_view word, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "line " + std::to_string(i) + " has " + std::string(word) + " in it\n";
    return out;
}

TEST(Search, ShortQueriesAnswerEmptyAtOnce) {
    TempFolder tree;
    tree.write("a.md", "a b c\n");
    // After trimming, at most one character is left in each query, and "a" would otherwise match
    // both the file name and its line. Trimming covers Unicode blanks too: the fifth query has a
    // no-break space and an ideographic space around the letter. The literal is split because "a"
    // would be read as part of the hex escape.
    for (const char* query : {"", "a", "  a \t", "\xC2\xA0" "a" "\xE3\x80\x80", "\n"}) {
        SCOPED_TRACE(query);
        auto r = lkSearch(tree.root(), query);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, Json({{"files", Json::array()}, {"hits", Json::array()}, {"truncated", false}}));
    }
}

TEST(Search, NameAndLineHitsWithoutCase) {
    TempFolder tree;
    const std::string file = tree.write("Budget-2024.md",
                                        "# Plan\n\nThe budget is set.\n\n\n\n\nnothing here\nBUDGET again\r\nBudget  \n");
    // The query is trimmed and compared without case, so it finds "budget", "BUDGET" and "Budget"
    // alike.
    auto r = lkSearch(tree.root(), "  Budget ");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["files"], Json::array({Json({{"path", file}, {"name", "Budget-2024.md"}})}));
    const auto& hits = (*r)["hits"];
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0], Json({{"path", file}, {"name", "Budget-2024.md"}, {"line", 3}, {"text", "The budget is set."}}));
    EXPECT_EQ(field(hits, "line"), (std::vector<std::string>{"3", "9", "10"}));
    // The texts keep the case of the file but lose the carriage return and the trailing blanks.
    EXPECT_EQ(field(hits, "text"), (std::vector<std::string>{"The budget is set.", "BUDGET again", "Budget"}));
    EXPECT_EQ((*r)["truncated"], false);
}

TEST(Search, WalkOrderAndWhatIsPassedOver) {
    TempFolder tree;
    const char* found[] = {
        // Byte order of names, folders at their place: "a" < "a.md" < "a.txt".
        "B.md", "a/z.txt", "a/zz/deep.log", "a.md", "a.txt", "b/.notes.md", "b/Build/x.md", "b/c.md",
    };
    // Folders such as target are passed over at any depth, and the last three files are of no
    // known kind. Case counts for folder names: b/Build above is searched although build is not. A
    // leading dot rules out a folder, but not the file b/.notes.md.
    const char* passedOver[] = {
        "node_modules/x.md", ".git/x.md", "build/x.md", ".cache/x.md", "dist/x.md", "a/target/x.md",
        "setup.exe", "data.bin", "Makefile",
    };
    for (const char* f : found) tree.write(f, "needle\n");
    for (const char* f : passedOver) tree.write(f, "needle\n");
    // Links to files and folders are not followed; otherwise the same lines would be reported
    // again under a second path.
    ASSERT_EQ(::symlink(tree.path("a.md").c_str(), tree.path("link.md").c_str()), 0);
    ASSERT_EQ(::symlink(tree.path("b").c_str(), tree.path("linked").c_str()), 0);

    auto r = lkSearch(tree.root(), "needle");
    ASSERT_TRUE(r) << r.error();
    std::vector<std::string> want;
    // The table is written in the expected order, so it serves both as input and as the answer.
    for (const char* f : found) want.push_back(tree.path(f));
    EXPECT_EQ(field((*r)["hits"], "path"), want);
    EXPECT_TRUE((*r)["files"].empty());

    // A search that starts inside a skipped or hidden folder searches it.
    for (const char* start : {"build", ".git"}) {
        auto inside = lkSearch(tree.path(start), "needle");
        ASSERT_TRUE(inside) << inside.error();
        EXPECT_EQ(field((*inside)["hits"], "path"), std::vector<std::string>{tree.path(start) + "/x.md"});
    }
}

TEST(Search, OnlyTextKindsAreRead) {
    TempFolder tree;
    // A PDF can be found by its name, but the word inside it gives no line hit. The .exe is not
    // matched even by name.
    const std::string pdf = tree.write("quarterly report.pdf", "%PDF quarterly inside");
    tree.write("quarterly.exe", "quarterly");
    tree.write("notes.txt", "nothing\n");
    auto r = lkSearch(tree.root(), "QUARTERLY");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(field((*r)["files"], "path"), std::vector<std::string>{pdf});
    EXPECT_TRUE((*r)["hits"].empty());
}

TEST(Search, FileAndLineSizeLimits) {
    const size_t mb = 1024 * 1024;
    const std::string hit = "find me\n";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"exactly 2 MB is searched", hit + std::string(2 * mb - hit.size() - 1, 'x') + "\n", {"1"}},
        {"one byte more is not", hit + std::string(2 * mb - hit.size(), 'x') + "\n", {}},
        {"a 2 MB single line", std::string(mb, 'x') + "find me" + std::string(mb - 8, 'x'), {}},
        {"a too long line ends the file", hit + std::string(mb, 'x') + "\n" + hit, {"1"}},
        {"a line of 1 MB with its break is held", hit + std::string(mb - 1, 'x') + "\n" + hit, {"1", "3"}},
        {"a last line of 1 MB is held", hit + std::string(mb - hit.size(), 'x') + "find me", {"1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tree;
        tree.write("find me.log", c.body);
        auto r = lkSearch(tree.root(), "find me");
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ((*r)["files"].size(), 1u);  // the name matches whatever the size
        EXPECT_EQ(field((*r)["hits"], "line"), c.lines);
        // Passing over a large file or stopping at a long line does not count as truncated; that
        // mark is kept for the limits on hits and files.
        EXPECT_EQ((*r)["truncated"], false);
    }
}

TEST(Search, HitLimit) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> files;  // name, matching lines
        size_t hits;
        bool truncated;
        size_t nameHits;
    };
    // The walk stops on the 300th hit without looking for another, so exactly 300 is marked
    // truncated even when nothing follows, and 299 is not. In the last row the name of hit.md is
    // tested before its lines are read, so it still counts although its 100th line reaches the
    // limit.
    const Case cases[] = {
        {"400 lines in one file", {{"a.md", 400}}, 300, true, 0},
        {"299 lines", {{"a.md", 299}}, 299, false, 0},
        {"300 in the last file", {{"a.md", 150}, {"b.md", 150}}, 300, true, 0},
        // The next counted file ends the walk before its name is tested.
        {"files after the limit", {{"a.md", 300}, {"hit.md", 1}, {"z.md", 5}}, 300, true, 0},
        {"name hit before the limit", {{"a.md", 200}, {"hit.md", 100}, {"z.md", 5}}, 300, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tree;
        for (const auto& [name, count] : c.files) tree.write(name, linesWith("hit", count));
        auto r = lkSearch(tree.root(), "hit");
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ((*r)["hits"].size(), c.hits);
        EXPECT_EQ((*r)["truncated"], c.truncated);
        EXPECT_EQ((*r)["files"].size(), c.nameHits);
    }
}

TEST(Search, FileCountLimit) {
    TempFolder tree;
    // Files outside the table of kinds are not counted.
    for (int i = 0; i < 50; ++i) tree.write("bin/" + std::to_string(i) + ".o", "");
    // 20 folders of 1000 files make exactly 20,000, the most that is walked without truncation.
    // Each folder holds f1000.md to f1999.md, so the query finds one name per folder.
    for (int i = 0; i < 20; ++i) {
        std::string folder = "d";
        folder += std::to_string(10 + i);
        folder += '/';
        for (int j = 0; j < 1000; ++j) tree.write(folder + "f" + std::to_string(1000 + j) + ".md", "");
    }
    auto all = lkSearch(tree.root(), "f1999");
    ASSERT_TRUE(all) << all.error();
    EXPECT_EQ((*all)["files"].size(), 20u);
    EXPECT_EQ((*all)["truncated"], false);

    // zz sorts after the d folders, so this file is the one over the limit. The walk ends before
    // its name is tested, which is why there are still 20 name hits.
    tree.write("zz/f1999.md", "");  // the 20,001st
    auto over = lkSearch(tree.root(), "f1999");
    ASSERT_TRUE(over) << over.error();
    EXPECT_EQ((*over)["files"].size(), 20u);
    EXPECT_EQ((*over)["truncated"], true);
}

TEST(Search, UnicodeLowerCasing) {
    struct Case {
        const char* name;
        std::string line;
        std::string query;
        bool found;
    };
    // Lower-casing goes letter by letter: İ becomes a plain i and the Kelvin sign a k, but ß is
    // not treated as ss. An invalid byte stays in place as a barrier, so "bc" is not found across
    // the one between "ab" and "cd".
    const Case cases[] = {
        {"accented letters", "Un ÉCLAIR au café", "éclair", true},
        {"query upper case", "straße", "STRAßE", true},
        {"dotted capital I", "İSTANBUL", "istanbul", true},
        {"Kelvin sign", "273 \u212A", "273 k", true},
        {"Kelvin after other UTF-8", "été 300 \u212A", "300 k", true},
        {"no sharp s expansion", "STRASSE", "straße", false},
        {"invalid bytes do not match letters", "ab\xFF" "cd", "bc", false},
        {"invalid bytes keep the rest", "\xFF\xFE needle", "needle", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tree;
        tree.write("doc.txt", "first\n" + c.line + "\nlast\n");
        auto r = lkSearch(tree.root(), c.query);
        ASSERT_TRUE(r) << r.error();
        if (!c.found) {
            EXPECT_TRUE((*r)["hits"].empty());
            continue;
        }
        ASSERT_EQ((*r)["hits"].size(), 1u);
        EXPECT_EQ((*r)["hits"][0]["line"], 2);
        // The hit shows the line as it stands in the file, not the lower-cased form used for
        // matching.
        EXPECT_EQ((*r)["hits"][0]["text"], c.line);
    }
}

TEST(Search, LineNumbersWhenLowerCasingChangesLengths) {
    // İ shrinks and Ⱥ grows when lower-cased; lines must still be counted right.
    TempFolder tree;
    // İ goes from two bytes to one and Ⱥ from two to three, so the first line shrinks from 6 bytes
    // to 3 and the two Ⱥ grow from 4 to 6. Positions found in lower-cased text therefore do not
    // fit the original.
    tree.write("doc.md", "İİİ\nȺȺ needle\nx\nİ\nNEEDLE İ\n");
    auto r = lkSearch(tree.root(), "needle");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(field((*r)["hits"], "line"), (std::vector<std::string>{"2", "5"}));
    EXPECT_EQ(field((*r)["hits"], "text"), (std::vector<std::string>{"ȺȺ needle", "NEEDLE İ"}));
}

TEST(Search, MissingFolderAndBadPath) {
    // A folder that does not exist gives an empty answer, not an error.
    auto missing = lkSearch("/no/such/folder/anywhere", "text");
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_EQ(*missing, Json({{"files", Json::array()}, {"hits", Json::array()}, {"truncated", false}}));

    // A relative path is an error, and the message shows it already tidied: "docs/./x" appears as
    // "docs/x".
    auto relative = lkSearch("docs/./x", "text");
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error(), "not an absolute path: docs/x");
}

TEST(Snippet, Windows) {
    const std::string e(kEllipsis);
    const std::string before200(200, 'b');
    const std::string after200(200, 'a');
    // "é" is two bytes: a cut that would fall between them moves inside the window.
    const std::string accents = "é" + std::string(59, 'p') + "MATCH" + std::string(79, 'q') + "é" + "tail";
    // Each İ takes two bytes in the line but one when lower-cased, so a window measured on the
    // lower-cased form would start in the wrong place. The 60 bytes before "Needle" hold 30 of
    // them.
    const std::string capitalI = std::string(100, 'x') + std::string(10, ' ') + "İİİİİİİİİİİİİİİİİİİİİİİİİİİİİİİİİİİİİİİİ" + "Needle";
    struct Case {
        const char* name;
        std::string line;
        std::string needle;
        std::string want;
    };
    // The line is trimmed before it is cut, and an ellipsis stands just on a side where text was
    // removed. The needles are given in lower case.
    const Case cases[] = {
        {"200 + 200 bytes", before200 + "Match" + after200, "match",
         e + std::string(60, 'b') + "Match" + std::string(80, 'a') + e},
        {"match at the start", "match and twenty-one", "match", "match and twenty-one"},
        {"trimmed first", "  \t match in the middle \r", "match", "match in the middle"},
        {"short line whole", "a short line with the match inside", "match", "a short line with the match inside"},
        {"cut before a character", accents, "match",
         e + std::string(59, 'p') + "MATCH" + std::string(79, 'q') + e},
        {"positions from the line itself", capitalI, "needle",
         e + std::string("İİİİİİİİİİİİİİİİİİİİİİİİİİİİİİ") + "Needle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(snippet(c.line, c.needle), c.want);
    }
}


// The walk answers to its sink: a sink that has seen enough ends the walk at
// once, without marking the summary truncated.
TEST(Search, TheSinkCanStopTheWalk) {
    TempFolder tree;
    for (const char* f : {"a.md", "b/c.md", "d.txt", "needle.md"}) tree.write(f, "needle\nneedle\n");

    // Records name hits and line hits in one list, in order of arrival. The call that brings the
    // count to stopAfter is still recorded, but it returns false to end the walk.
    struct Recorder final : SearchSink {
        size_t stopAfter;
        std::vector<std::string> seen;
        explicit Recorder(size_t n) : stopAfter(n) {}
        bool file(const std::string& path, const std::string&) override {
            seen.push_back("file " + path);
            return seen.size() < stopAfter;
        }
        bool hit(SearchHit h) override {
            seen.push_back(h.path + ":" + std::to_string(h.line));
            return seen.size() < stopAfter;
        }
    };
    Recorder all(1000);
    EXPECT_FALSE(searchDir(tree.root(), "needle", all).truncated);
    // Four files with two matching lines each make 8, and the name of needle.md makes 9.
    ASSERT_EQ(all.seen.size(), 9u);
    // The stops fall at different places: 1 inside a file, 2 on the last line of one, 3 inside the
    // subfolder and 6 just before the name hit. Each time the list must be the start of the full
    // one, with nothing added after the stop.
    for (size_t n : {1u, 2u, 3u, 6u}) {
        SCOPED_TRACE(n);
        Recorder some(n);
        EXPECT_FALSE(searchDir(tree.root(), "needle", some).truncated);
        EXPECT_EQ(some.seen, std::vector<std::string>(all.seen.begin(), all.seen.begin() + static_cast<long>(n)));
    }
}

}  // namespace
}  // namespace fq
