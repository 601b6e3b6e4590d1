// Filters, the save dialog's proposal and the checks before opening a target
// with its default application, on real files.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/kinds.hpp"
#include "core/paths.hpp"
#include "shell/dialog_rules.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using fq::testing::TempFolder;

TEST(DialogFilters, SevenInOrderWithImagesExactlyTheImageRowsAnyCase) {
    const auto& f = openDialogFilters();
    std::vector<std::string> names;
    for (const auto& x : f) names.push_back(x.name);
    EXPECT_EQ(names, (std::vector<std::string>{"All supported files", "Documents", "Text and code", "Images", "Fonts",
                                               "Audio and video", "All files"}));
    std::vector<std::string> images;
    size_t all = 0;
    // Expected patterns are built from the same table the filters come from, so a new file type
    // needs no change here. Image rows must also keep their table order.
    for (const auto& t : fileTypes()) {
        ++all;
        if (t.kind == "image") images.push_back(anyCaseGlob("*" + std::string(t.ext)));
    }
    EXPECT_EQ(f[3].patterns, images);
    // One pattern per row of the table, without merging or leaving out.
    EXPECT_EQ(f[0].patterns.size(), all);
    EXPECT_EQ(f[6].patterns, std::vector<std::string>{"*"});
    // Each letter becomes a pair of both cases, while the star, the dot and digits stay as they
    // are, as the 4 in mp4 shows.
    EXPECT_EQ(anyCaseGlob("*.md"), "*.[mM][dD]");
    EXPECT_EQ(anyCaseGlob("*.mp4"), "*.[mM][pP]4");
    const auto& s = saveDialogFilters();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].name, "Markdown");
    EXPECT_EQ(s[0].patterns, std::vector<std::string>{"*.[mM][dD]"});
    EXPECT_EQ(s[1].name, "Text");
    EXPECT_EQ(s[2].patterns, std::vector<std::string>{"*"});
}

TEST(SaveProposal, FolderNameAndDefaultExtension) {
    TempFolder t;
    const std::string doc = t.write("docs/plan.md", "x");
    const std::string docs = t.path("docs");
    struct Case {
        std::string proposed;
        SaveProposal want;
    };
    // An existing folder fills only the folder field, with or without a closing slash. When the
    // parent is missing, the folder stays empty but name and extension survive. The extension is
    // what follows the last dot, so archive.tar.gz gives "gz" and a closing dot gives none.
    const std::vector<Case> cases = {
        {"", {"", "", ""}},
        {docs, {docs, "", ""}},
        {docs + "/", {docs, "", ""}},
        {doc, {docs, "plan.md", "md"}},
        {docs + "/Untitled.md", {docs, "Untitled.md", "md"}},
        {docs + "/notes", {docs, "notes", ""}},
        {t.path("gone/x.txt"), {"", "x.txt", "txt"}},
        {"Untitled.md", {"", "Untitled.md", "md"}},
        {docs + "/archive.tar.gz", {docs, "archive.tar.gz", "gz"}},
        {docs + "/trailing.", {docs, "trailing.", ""}},
    };
    for (const auto& c : cases) {
        const SaveProposal got = saveProposal(c.proposed);
        EXPECT_EQ(got.folder, c.want.folder) << c.proposed;
        EXPECT_EQ(got.name, c.want.name) << c.proposed;
        EXPECT_EQ(got.defaultExt, c.want.defaultExt) << c.proposed;
    }
    EXPECT_EQ(withDefaultExt("/a/notes", "md"), "/a/notes.md");
    EXPECT_EQ(withDefaultExt("/a/notes.txt", "md"), "/a/notes.txt");
    // Only a dot in the last part of the path counts as an extension; the one in the folder "a.b"
    // does not stop ".md" from being added.
    EXPECT_EQ(withDefaultExt("/a.b/notes", "md"), "/a.b/notes.md");
    EXPECT_EQ(withDefaultExt("/a/notes", ""), "/a/notes");
}

TEST(ExternalTarget, LinksPassTrimmedWithTheirCaseAndPathsAreChecked) {
    TempFolder t;
    const std::string doc = t.write("my docs/plan.md", "# plan");
    const std::string folder = t.path("my docs");
    // Says no file is a program, so the results in this test depend on the other checks alone.
    const auto never = [](const std::string&) { return false; };
    struct Case {
        std::string target;
        std::string want;  // the URI, or the error after "!"
    };
    // Web, mail and phone links keep their spelling apart from the outer white space, while a
    // local path or file URL comes back as a freshly built file URL. An ftp link is not on the
    // accepted list and is read as a path, whose cleaning turns "//" into "/" in the message. A
    // file URL naming a host is refused.
    const std::vector<Case> cases = {
        {"  HTTPS://Example.COM/A?b=C \n", "HTTPS://Example.COM/A?b=C"},
        {"http://x.org", "http://x.org"},
        {"MailTo:Someone@Example.com", "MailTo:Someone@Example.com"},
        {"\ttel:+49 30 1234", "tel:+49 30 1234"},
        {"SMS:+4930", "SMS:+4930"},
        {doc, fileURL(doc)},
        {"  " + doc + "  ", fileURL(doc)},
        {fileURL(doc), fileURL(doc)},
        {"FILE://" + fileURL(doc).substr(7), fileURL(doc)},
        {folder, fileURL(folder)},
        {"docs/plan.md", "!not an absolute path: docs/plan.md"},
        {"  ", "!empty path"},
        {t.path("missing.md"), "!file not found: " + t.path("missing.md")},
        {"ftp://example.com/file", "!not an absolute path: ftp:/example.com/file"},
        {"file://server/share/x.md", "!not a local file URL: file://server/share/x.md"},
    };
    for (const auto& c : cases) {
        auto got = externalTarget(c.target, never);
        // The mark is only this table's sign for an expected error, so it is cut off before the
        // comparison.
        if (c.want.starts_with("!")) {
            ASSERT_FALSE(got) << c.target;
            EXPECT_EQ(got.error(), c.want.substr(1)) << c.target;
        } else {
            ASSERT_TRUE(got) << c.target << ": " << got.error();
            EXPECT_EQ(*got, c.want) << c.target;
        }
    }
}

TEST(ExternalTarget, ProgramsAndLaunchersAreRefused) {
    TempFolder t;
    // Harmless text in a .txt file: the owner's execute bit set next is enough to have it refused.
    const std::string tool = t.write("notes.txt", "just text");
    ::chmod(tool.c_str(), 0744);
    const std::string launcher = t.write("Read me.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n");
    const std::string upper = t.write("X.DESKTOP", "[Desktop Entry]\n");
    // The name looks like a document but leads to a launcher, so the check has to follow the link.
    // The error still names the link, the path that was asked for.
    const std::string link = t.path("looks-like.md");
    ASSERT_EQ(::symlink(launcher.c_str(), link.c_str()), 0);
    const std::string script = t.write("run.sh", "#!/bin/sh\necho hi\n");
    const std::string doc = t.write("plan.md", "# plan");
    const std::string sub = t.mkdir("tools");  // folders have execute bits and still open
    std::vector<std::string> asked;
    // Stands in for the file type lookup and records each path it is given, so the test can also
    // see when it was not consulted.
    const auto typeCheck = [&](const std::string& p) {
        asked.push_back(p);
        return p == script;
    };
    for (const auto& p : {tool, launcher, upper, link, script}) {
        auto got = externalTarget(p, typeCheck);
        ASSERT_FALSE(got) << p;
        EXPECT_EQ(got.error(), "refusing to open a program: " + p);
    }
    EXPECT_TRUE(externalTarget(doc, typeCheck));
    EXPECT_TRUE(externalTarget(sub, typeCheck));
    // The first four were refused before the type check, by execute bit or launcher name, and the
    // folder passed without it. Only script and doc got that far.
    EXPECT_EQ(asked, (std::vector<std::string>{script, doc}));
}

TEST(RevealTarget, ChecksThePath) {
    TempFolder t;
    const std::string doc = t.write("a b/c d.md", "x");
    // The "/./" must be gone from the result, so an accepted path comes back cleaned as well as
    // checked.
    auto ok = revealTarget(t.path("a b/./c d.md"));
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(*ok, doc);
    EXPECT_EQ(revealTarget("rel/x").error(), "not an absolute path: rel/x");
    EXPECT_EQ(revealTarget(t.path("nope")).error(), "file not found: " + t.path("nope"));
}

}  // namespace
}  // namespace fq
