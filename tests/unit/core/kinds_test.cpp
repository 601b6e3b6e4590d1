/*
 * Pins down the table of file types and the lookups that rest on it. A path is reduced to a
 * lower-cased extension, the extension leads to a row, and the row supplies the kind, label,
 * category and colouring language. The counts are exact, so adding or removing a row means
 * changing them here. Row order matters as well, because categories must stand together and the
 * dialog patterns follow the table.
 */
#include "shell/page_json.hpp"
#include "core/kinds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace fq {
namespace {

// The search does not go past the last slash: in /home/user/docs.old/data the dot belongs to a
// folder, so the result is empty. The dot is part of the result, which is why a name ending in a
// dot gives "." and not an empty string.
TEST(ExtOf, TakesTheLastDotOfTheLastElement) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/user/docs/LICENSE", ""},
        {"/home/user/docs/Notes.Markdown", ".markdown"},
        {"/home/user/docs/notes.md.bak", ".bak"},
        {"/a/archive.tar.gz", ".gz"},
        {"/a/.gitignore", ".gitignore"},
        {"/a/.md", ".md"},
        {"/a/report.", "."},
        {"/home/user/docs.old/data", ""},
        {"/a/INDEX.HTM", ".htm"},
        {"/a/my.notes\\README", ".notes\\readme"},  // backslash is a name character here
        {"plan.md", ".md"},
        {"", ""},
    };
    for (const auto& [path, ext] : cases) EXPECT_EQ(extOf(path), ext) << path;
}

// A file named just .md counts as Markdown, since its whole name is its extension. Unknown,
// lone-dot and empty extensions end at "other".
TEST(KindOf, FollowsTheTableAndFallsBackToOther) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/user/docs/LICENSE", "other"},
        {"/home/user/docs/Notes.Markdown", "md"},
        {"/home/user/docs/notes.md.bak", "other"},
        {"/home/user/docs/.md", "md"},
        {"/home/user/docs/report.", "other"},
        {"/home/user/docs.old/data", "other"},
        {"/home/user/INDEX.HTM", "html"},
        {"/a/Plan.MD", "md"},
        {"/a/b.PDF", "pdf"},
        {"/a/b.docx", "docx"},
        {"/a/b.JPEG", "image"},
        {"/a/b.woff2", "font"},
        {"/a/b.opus", "audio"},
        {"/a/b.ogv", "video"},
        {"/a/b.zip", "other"},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(kindOf(path), kind) << path;
}

TEST(FileTypes, CountsByKind) {
    std::map<std::string_view, int> counts;
    // A kind that is not expected gets an entry of its own here, so it fails the map comparison
    // even if the total still fits.
    for (const FileType& t : fileTypes()) ++counts[t.kind];
    const std::map<std::string_view, int> want = {{"md", 4},    {"pdf", 1},   {"docx", 1},
                                                  {"html", 3},  {"text", 55}, {"image", 11},
                                                  {"font", 4},  {"audio", 9}, {"video", 5}};
    EXPECT_EQ(counts, want);
    // The counts above add up to this: 4 + 1 + 1 + 3 + 55 + 11 + 4 + 9 + 5 = 93.
    EXPECT_EQ(fileTypes().size(), 93u);
}

TEST(FileTypes, Invariants) {
    const std::vector<std::string_view> categoryOrder = {"Documents", "Text and data", "Code", "Images",
                                                         "Fonts",     "Audio",         "Video"};
    std::set<std::string_view> seen;
    // Position in categoryOrder, kept across rows and moved forward only. An Images row after a
    // Fonts row would find no match ahead, run the position to 7 and stop the test.
    size_t category = 0;
    for (const FileType& t : fileTypes()) {
        SCOPED_TRACE(std::string(t.ext));
        EXPECT_TRUE(seen.insert(t.ext).second) << "duplicate";
        // This must stop the test, because front() on an empty view is undefined. Two characters
        // also rule out a row for the lone dot that extOf can return.
        ASSERT_GE(t.ext.size(), 2u);
        EXPECT_EQ(t.ext.front(), '.');
        EXPECT_TRUE(std::none_of(t.ext.begin(), t.ext.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
        // "other" is the answer for a missing row, so a row that carried it could not be told from
        // no row.
        EXPECT_NE(t.kind, "other");
        EXPECT_FALSE(t.label.empty());
        // Categories stand together, in their fixed order.
        while (category < categoryOrder.size() && categoryOrder[category] != t.category) ++category;
        ASSERT_LT(category, categoryOrder.size()) << "category out of order: " << t.category;
        // A colouring language belongs to text rows alone; Markdown and HTML rows must leave it
        // empty.
        EXPECT_TRUE(t.lang.empty() || t.kind == "text");
        // Every row is found through the index.
        EXPECT_EQ(typeByExt(t.ext), &t);
    }
    EXPECT_EQ(typeByExt(""), nullptr);
    EXPECT_EQ(typeByExt(".MD"), nullptr);  // callers lower-case through extOf
    // A prefix of .md, which shows that a partial extension does not match.
    EXPECT_EQ(typeByExt(".m"), nullptr);
    EXPECT_EQ(typeByExt(".zzz"), nullptr);
}

TEST(FileTypes, ColouringLanguages) {
    const std::pair<const char*, const char*> cases[] = {
        {".toml", "ini"},  {".reg", "ini"},   {".cfg", "ini"},   {".conf", "ini"},     {".ini", "ini"},
        {".diff", "diff"}, {".patch", "diff"}, {".cmd", "dos"},  {".bat", "dos"},      {".gradle", "groovy"},
        {".txt", ""},      {".log", ""},      {".csv", ""},      {".tsv", ""},         {".nfo", ""},
        {".srt", ""},      {".vtt", ""},      {".cs", "csharp"}, {".vb", "vbnet"},     {".tsx", "typescript"},
    };
    for (const auto& [ext, lang] : cases) {
        const FileType* t = typeByExt(ext);
        // Stops the test before the next line reads through a null pointer.
        ASSERT_NE(t, nullptr) << ext;
        EXPECT_EQ(t->lang, lang) << ext;
    }
}

TEST(FileTypes, JsonLeavesOutAnEmptyLanguage) {
    // Comparing the dumped text also fixes the order of the keys, which a comparison of values by
    // key would not show.
    EXPECT_EQ(toJson(*typeByExt(".md")).dump(),
              R"({"ext":".md","kind":"md","label":"Markdown","category":"Documents"})");
    EXPECT_EQ(toJson(*typeByExt(".json")).dump(),
              R"({"ext":".json","kind":"text","label":"JSON","category":"Text and data","lang":"json"})");
}

TEST(EditableKinds, OnlyTextKinds) {
    for (const char* k : {"md", "text", "html"}) EXPECT_TRUE(isEditableKind(k)) << k;
    for (const char* k : {"pdf", "docx", "image", "font", "audio", "video", "other", ""}) {
        EXPECT_FALSE(isEditableKind(k)) << k;
    }
}

TEST(DialogPatterns, KeepTableOrder) {
    const std::string_view docs[] = {"md", "pdf", "html"};
    // Each requested kind expands to its rows: four for md, one for pdf and three for html, eight
    // patterns in all.
    const std::vector<std::string> want = {"*.md", "*.markdown", "*.mdown", "*.mkd", "*.pdf",
                                           "*.html", "*.htm", "*.xhtml"};
    EXPECT_EQ(dialogPatterns(docs), want);
    const std::string_view fonts[] = {"font"};
    EXPECT_EQ(dialogPatterns(fonts), (std::vector<std::string>{"*.ttf", "*.otf", "*.woff", "*.woff2"}));
    // Asking for no kinds gives no patterns, not the whole table.
    EXPECT_TRUE(dialogPatterns({}).empty());
}

}  // namespace
}  // namespace fq
