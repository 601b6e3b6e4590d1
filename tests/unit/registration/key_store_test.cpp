/*
 * Tests a store of keys that are addressed by backslash-separated paths, hold named string values
 * and can be saved as registry.json in a folder. The first two tests work in memory alone. The
 * others go through open, setValues and save, then open the folder again or read the file to see
 * what reached the disk. Two of them cover trouble with that file: a damaged one must be kept
 * under another name, and a failed save must change nothing.
 */
#include "registration/key_store.hpp"

#include <filesystem>
#include <gtest/gtest.h>

#include "documents/fs_faults.hpp"
#include "support/temp_folder.hpp"

using fq::KeyStore;
using fq::testing::readFile;
using fq::testing::TempFolder;

TEST(KeyStore, KeysAreMadeWithTheirParentsAndMatchedWithoutCase) {
    KeyStore s;
    ASSERT_TRUE(s.setValues("Software\\Classes\\.md\\OpenWithProgids", {{"Folioquill.Document", ""}}));
    EXPECT_TRUE(s.exists("software\\classes"));
    EXPECT_TRUE(s.exists("Software\\Classes\\.MD"));
    EXPECT_TRUE(s.hasValue("SOFTWARE\\classes\\.md\\openwithprogids", "folioquill.document"));
    // The path says .MD where the key was made as .md, so this must add to the same key, which
    // then holds two values.
    ASSERT_TRUE(s.setValues("Software\\Classes\\.MD\\OpenWithProgids", {{"Other.Doc", "x"}}));
    ASSERT_EQ(s.values("Software\\Classes\\.md\\OpenWithProgids")->size(), 2u);
    // A path is refused when it is empty or has an empty part at its start, at its end or in the
    // middle.
    for (const char* bad : {"", "\\Software", "Software\\", "Software\\\\Classes"}) {
        const auto st = s.setValues(bad, {});
        ASSERT_FALSE(st) << bad;
        EXPECT_EQ(st.error(), std::string("invalid key path: ") + bad);
    }
}

TEST(KeyStore, DeleteTreeTakesTheKeyAndWhatIsBelowItOnly) {
    KeyStore s;
    ASSERT_TRUE(s.setValues("A\\B\\C", {{"v", "1"}}));
    // A\B2 and A\B.x begin with the same text as A\B but do not lie below it, since only a
    // backslash after the name makes a child. A plain prefix match would delete them too.
    ASSERT_TRUE(s.setValues("A\\B2", {{"v", "2"}}));
    ASSERT_TRUE(s.setValues("A\\B.x", {{"v", "3"}}));
    ASSERT_TRUE(s.deleteTree("a\\b"));
    // The keys come back sorted, not in the order they were written: A\B.x was added last but
    // stands before A\B2.
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"A", "A\\B.x", "A\\B2"}));
    const auto missing = s.deleteTree("A\\B");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "key not found: A\\B");
    EXPECT_EQ(s.deleteValue("A\\B2", "w").error(), "value not found: A\\B2\\w");
    EXPECT_TRUE(s.deleteValue("A\\B2", "V"));
    EXPECT_TRUE(s.exists("A\\B2"));  // the key stays, empty
}

TEST(KeyStore, SavedStoreReadsBackAsWritten) {
    TempFolder t;
    KeyStore s = KeyStore::open(t.path("cfg"));  // the folder does not exist yet
    // The values cover an empty name, a quote, a backslash, control characters and a byte that is
    // not UTF-8, all of which JSON needs handled specially or cannot hold.
    ASSERT_TRUE(s.setValues("Software\\X", {{"", "unnamed"}, {"quote\"", "é \xff"}, {"back\\slash", "line\n\x01\tend"}}));
    ASSERT_TRUE(s.setValues("Software\\Empty", {}));
    ASSERT_TRUE(s.save());
    const KeyStore back = KeyStore::open(t.path("cfg"));
    EXPECT_FALSE(back.damaged());
    EXPECT_EQ(back.text(), s.text());
    EXPECT_EQ(back.values("Software\\X")->at(""), "unnamed");
    // The byte ff comes back as the replacement character U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(back.values("Software\\X")->at("quote\""), "é \xEF\xBF\xBD");
    EXPECT_EQ(back.values("Software\\X")->at("back\\slash"), "line\n\x01\tend");
    EXPECT_TRUE(back.values("Software\\Empty")->empty());
    EXPECT_FALSE(std::filesystem::exists(t.path("cfg/registry.json.folioquill-tmp")));
}

TEST(KeyStore, DamagedFileReadsEmptyAndIsKeptAsideWhenReplaced) {
    const std::vector<std::string> damaged = {
        "",
        "{\"Software\\\\X\": {\"a\": ",
        "[1, 2]",
        "{\"Software\\\\X\": {\"a\": 1}}",
        "{\"Software\\\\X\": \"text\"}",
        "{\"\\\\Software\": {}}",
        "\xff\xfe{}",
    };
    // Valid JSON can count as damaged too: an array at the top, a number as a value, text in place
    // of a key's values, or a key path that starts with a backslash.
    for (const auto& text : damaged) {
        TempFolder t;
        t.write("registry.json", text);
        KeyStore s = KeyStore::open(t.root());
        EXPECT_TRUE(s.damaged()) << text;
        EXPECT_TRUE(s.keys().empty()) << text;
        ASSERT_TRUE(s.setValues("Software\\Y", {{"b", "2"}}));
        ASSERT_TRUE(s.save());
        // The damaged text is kept byte for byte, so whatever it held can still be recovered by
        // hand.
        EXPECT_EQ(readFile(t.path("registry.json.damaged")), text);
        const KeyStore back = KeyStore::open(t.root());
        EXPECT_FALSE(back.damaged());
        EXPECT_EQ(back.keys(), (std::vector<std::string>{"Software", "Software\\Y"}));
        // A second save has nothing damaged left to keep.
        t.write("registry.json.damaged", "kept");
        // The marker "kept" would be overwritten if the store still counted as damaged after its
        // first save.
        ASSERT_TRUE(s.save());
        EXPECT_EQ(readFile(t.path("registry.json.damaged")), "kept");
    }
}

TEST(KeyStore, FailedSaveLeavesTheFileAsItWas) {
    TempFolder t;
    KeyStore s = KeyStore::open(t.root());
    ASSERT_TRUE(s.setValues("Software\\Old", {}));
    ASSERT_TRUE(s.save());
    const std::string before = readFile(t.path("registry.json"));
    ASSERT_TRUE(s.setValues("Software\\New", {}));
    fq::testing::Immutable frozen(t.root());
    ASSERT_TRUE(frozen.ok());
    const auto st = s.save();
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().find(t.path("registry.json")), std::string::npos) << st.error();
    EXPECT_EQ(readFile(t.path("registry.json")), before);
    // The folder holds the old file alone, so the failed save left no temporary file behind.
    EXPECT_EQ(fq::testing::namesIn(t.root()), (std::vector<std::string>{"registry.json"}));
}
