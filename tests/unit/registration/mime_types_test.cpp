/*
 * Checks the table that gives file extensions their MIME types against the program's own list of
 * file types, the installed shared-mime-info package and a few fixed examples. For the package,
 * globsOf turns the XML into a map from glob to types by plain text search, and the table is then
 * compared with that map in both directions. Where the package is not installed, that test is
 * skipped.
 */
#include "registration/mime_types.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "core/kinds.hpp"
#include "support/temp_folder.hpp"

using namespace fq;

namespace {

// glob "*.ext" (lower case) -> the types whose globs name it, from a shared-mime-info package.
std::map<std::string, std::set<std::string>> globsOf(const std::string& xml) {
    std::map<std::string, std::set<std::string>> out;
    size_t at = 0;
    while ((at = xml.find("<mime-type type=\"", at)) != std::string::npos) {
        // Skips the 17 characters of the tag's opening to reach the first letter of the type. The
        // 15 below does the same for a glob.
        at += 17;
        const std::string type = xml.substr(at, xml.find('"', at) - at);
        const size_t end = xml.find("</mime-type>", at);
        // A glob beyond "end" belongs to a later type. When no glob is left, find gives npos,
        // which is never below "end", so the loop stops then as well.
        for (size_t g = xml.find("<glob pattern=\"", at); g < end; g = xml.find("<glob pattern=\"", g)) {
            g += 15;
            std::string pattern = xml.substr(g, xml.find('"', g) - g);
            // Lower case makes a pattern such as *.C fall together with *.c, so one lookup finds
            // the types of both.
            for (char& c : pattern) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out[pattern].insert(type);
        }
    }
    return out;
}

}  // namespace

TEST(MimeTypes, OneRowPerKindInTableOrder) {
    ASSERT_EQ(extMimeTable().size(), fileTypes().size());
    for (size_t i = 0; i < fileTypes().size(); ++i) EXPECT_EQ(extMimeTable()[i].ext, fileTypes()[i].ext) << i;
}

TEST(MimeTypes, SharedTypesAreTheDatabasesOwnForTheExtension) {
    const std::string file = "/usr/share/mime/packages/freedesktop.org.xml";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "shared-mime-info is not installed";
    const auto globs = globsOf(fq::testing::readFile(file));
    // The database's only matches for these are other kinds of file.
    const std::set<std::string> misnamed = {".ts", ".vb"};
    for (const auto& row : extMimeTable()) {
        std::string glob = "*";
        glob += row.ext;
        const auto it = globs.find(glob);
        for (const auto& type : row.shared) {
            ASSERT_NE(it, globs.end()) << row.ext;
            EXPECT_TRUE(it->second.count(std::string(type))) << row.ext << " " << type;
        }
        // The other direction: a row without shared types must be unknown to the database. When a
        // newer database adds a type for it, this fails and points to the row.
        if (row.shared.empty() && !misnamed.count(std::string(row.ext))) {
            EXPECT_EQ(it, globs.end()) << row.ext << " has a shared type now";
        }
    }
}

TEST(MimeTypes, UncoveredExtensionsGetTypesOfTheirOwn) {
    struct Case {
        const char* ext;
        std::vector<std::string> types;
    };
    const std::vector<Case> cases = {
        {".md", {"text/markdown"}},
        {".py", {"text/x-python", "text/x-python3"}},
        {".mdown", {"text/x-folioquill-mdown"}},
        {".ps1", {"text/x-folioquill-ps1"}},
        {".ts", {"text/x-folioquill-ts"}},
        {".apng", {"image/x-folioquill-apng"}},
        {".weba", {"audio/x-folioquill-weba"}},
    };
    // A covered extension gives its shared types, two of them for .py. An uncovered one gives a
    // single type made from its own name, as .ps1 gives text/x-folioquill-ps1.
    for (const auto& c : cases) EXPECT_EQ(mimeTypesOf(c.ext), c.types) << c.ext;
    EXPECT_TRUE(sharedMimeTypes(".exe").empty());
}
