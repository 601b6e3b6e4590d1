/*
 * Checks the "Open with" registration by applying a choice of extensions to a fresh KeyStore and
 * reading the resulting keys back. Tests that need foreign data plant it with plantOthers, call
 * applyAssociations or removeAssociations, then look at paths built by progids and openWithList.
 * expectNoLegacy and expectOthersKept state the two sides of the cleanup: entries of the earlier
 * name go, entries of the other program stay. Stores are not shared between tests, so what a test
 * proves depends on when it plants and applies within its own store.
 */
#include "registration/open_with.hpp"

#include <gtest/gtest.h>

#include "core/kinds.hpp"

using namespace fq;

namespace {

const std::string kExe = "/opt/Folio Quill/folioquill";
const std::string kApp = "Software\\Classes\\Applications\\folioquill.exe";
const std::string kAssoc = "Software\\Folioquill\\Capabilities\\FileAssociations";

// The extension goes in as given, so it has to carry its dot: ".md" yields
// Software\Classes\.md\OpenWithProgids.
std::string progids(const std::string& ext) { return "Software\\Classes\\" + ext + "\\OpenWithProgids"; }
std::string openWithList(const std::string& ext, const std::string& exe = "folioquill.exe") {
    return "Software\\Classes\\" + ext + "\\OpenWithList\\" + exe;
}

// A missing key (null) gives the same empty list as a key without values. Names come in the
// container's own iteration order, which the expected lists have to follow.
std::vector<std::string> names(const KeyValues* v) {
    std::vector<std::string> out;
    if (v) {
        for (const auto& [k, _] : *v) out.push_back(k);
    }
    return out;
}

// What the earlier name left, and values of another program beside ours.
void plantOthers(KeyStore& s) {
    // A failing ASSERT in a helper returns from the helper only; the calling test goes on with a
    // partly planted store.
    ASSERT_TRUE(s.setValues("Software\\Classes\\Applications\\leafkin.exe\\shell\\open\\command", {{"", "x"}}));
    ASSERT_TRUE(s.setValues("Software\\Classes\\Leafkin.Document\\DefaultIcon", {{"", "y"}}));
    ASSERT_TRUE(s.setValues(progids(".md"), {{"Leafkin.Document", ""}, {"Other.Editor", ""}}));
    // An OpenWithList entry is a subkey of its own without values, so writing an empty set is what
    // creates it.
    ASSERT_TRUE(s.setValues(openWithList(".md", "leafkin.exe"), {}));
    ASSERT_TRUE(s.setValues(openWithList(".md", "other.exe"), {}));
    // Here the earlier name's value is the only one, so taking it away empties the key. That is
    // how expectOthersKept can tell removing a value from removing its key.
    ASSERT_TRUE(s.setValues(progids(".txt"), {{"Leafkin.Document", ""}}));
    ASSERT_TRUE(s.setValues("Software\\RegisteredApplications", {{"Other", "Software\\Other\\Capabilities"}}));
}

// Walks the whole table, not just .md and .txt, so a leftover under any listed extension shows up.
void expectNoLegacy(const KeyStore& s) {
    EXPECT_FALSE(s.exists("Software\\Classes\\Applications\\leafkin.exe"));
    EXPECT_FALSE(s.exists("Software\\Classes\\Leafkin.Document"));
    for (const auto& row : fileTypes()) {
        EXPECT_FALSE(s.hasValue(progids(std::string(row.ext)), "Leafkin.Document")) << row.ext;
        EXPECT_FALSE(s.exists(openWithList(std::string(row.ext), "leafkin.exe"))) << row.ext;
    }
}

// Holds only for a store that plantOthers has filled.
void expectOthersKept(const KeyStore& s) {
    EXPECT_TRUE(s.hasValue(progids(".md"), "Other.Editor"));
    EXPECT_TRUE(s.exists(openWithList(".md", "other.exe")));
    EXPECT_TRUE(s.exists(progids(".txt")));  // left empty, still there
    EXPECT_TRUE(s.hasValue("Software\\RegisteredApplications", "Other"));
}

}  // namespace

TEST(OpenWith, ChoiceIsTrimmedLowerCasedAndLimitedToTheTable) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> chosen;
    };
    // " .MD " is trimmed to ".MD" and lowered to ".md". The second case collapses three spellings
    // of .md into one entry. In the third, "md" lacks its dot and ". md" keeps its inner space, so
    // neither matches a table row.
    const std::vector<Case> cases = {
        {{" .MD "}, {".md"}},
        {{"\t.Txt\n", ".md", ".MD", ".md "}, {".md", ".txt"}},
        {{"md", ".exe", "", ". md", ".m d"}, {}},
        {{".ogv", ".pdf"}, {".pdf", ".ogv"}},  // table order, not the order given
    };
    // The message is just the number of strings given, which tells the cases apart because those
    // numbers differ (1, 4, 5, 2).
    for (const auto& c : cases) EXPECT_EQ(chosenExtensions(c.given), c.chosen) << c.given.size();
}

TEST(OpenWith, ApplyWritesTheLayoutForTheChosenExtensions) {
    KeyStore s;
    plantOthers(s);
    ASSERT_TRUE(applyAssociations(s, {".md", ".txt"}, kExe));
    EXPECT_TRUE(isRegistered(s));
    EXPECT_EQ(associatedExts(s), (std::set<std::string>{".md", ".txt"}));
    EXPECT_EQ(names(s.values(kAssoc)), (std::vector<std::string>{".md", ".txt"}));
    EXPECT_EQ(s.values(kAssoc)->at(".md"), "Folioquill.Document");
    // SupportedTypes lists the whole table even though two extensions were chosen; only the
    // FileAssociations values follow the choice.
    EXPECT_EQ(s.values(kApp + "\\SupportedTypes")->size(), fileTypes().size());
    EXPECT_EQ(s.values(kApp)->at("FriendlyAppName"), "Folioquill");
    // The path contains a space, so it needs its own quotes, as does the %1 argument; without them
    // the command would split at "Folio Quill".
    const std::string command = "\"/opt/Folio Quill/folioquill\" \"%1\"";
    EXPECT_EQ(s.values(kApp + "\\shell\\open\\command")->at(""), command);
    EXPECT_EQ(s.values("Software\\Classes\\Folioquill.Document\\shell\\open\\command")->at(""), command);
    EXPECT_EQ(s.values(kApp + "\\DefaultIcon")->at(""), "\"/opt/Folio Quill/folioquill\",0");
    EXPECT_EQ(s.values("Software\\Classes\\Folioquill.Document")->at(""), "Folioquill document");
    EXPECT_EQ(s.values("Software\\Classes\\Folioquill.Document")->at("FriendlyTypeName"), "Folioquill document");
    EXPECT_EQ(s.values("Software\\Folioquill\\Capabilities")->at("ApplicationDescription"), kAppDescription);
    EXPECT_EQ(s.values("Software\\RegisteredApplications")->at("Folioquill"), "Software\\Folioquill\\Capabilities");
    EXPECT_TRUE(s.exists(openWithList(".md")));
    EXPECT_TRUE(s.values(openWithList(".md"))->empty());
    EXPECT_FALSE(s.exists(openWithList(".pdf")));
    expectNoLegacy(s);
    expectOthersKept(s);

    // Applying the same choice again changes nothing.
    const std::string once = s.text();
    // The choice comes in reverse order this time, so equal text also shows that the order given
    // leaves no trace in the store.
    ASSERT_TRUE(applyAssociations(s, {".txt", ".md"}, kExe));
    EXPECT_EQ(s.text(), once);
}

TEST(OpenWith, SmallerChoiceDropsOnlyOurEntries) {
    KeyStore s;
    ASSERT_TRUE(applyAssociations(s, {".md", ".txt"}, kExe));
    // Planted after the first apply, which would have cleared the earlier name already. The second
    // apply then has to clean .txt as well, although .txt is no longer chosen.
    plantOthers(s);
    ASSERT_TRUE(applyAssociations(s, {".md"}, kExe));
    EXPECT_EQ(associatedExts(s), (std::set<std::string>{".md"}));
    EXPECT_EQ(names(s.values(kAssoc)), (std::vector<std::string>{".md"}));
    EXPECT_FALSE(s.hasValue(progids(".txt"), "Folioquill.Document"));
    EXPECT_FALSE(s.exists(openWithList(".txt")));
    EXPECT_TRUE(s.exists("Software\\Classes\\.txt\\OpenWithList"));  // .txt's own keys stay
    EXPECT_TRUE(s.exists(progids(".txt")));
    EXPECT_EQ(s.values(kApp + "\\SupportedTypes")->size(), fileTypes().size());
    expectNoLegacy(s);
    expectOthersKept(s);
}

TEST(OpenWith, NothingKnownChosenRemovesEverythingLikeRemove) {
    // The second choice is not empty but filters down to nothing: .exe is outside the table, "md"
    // has no dot and the last string is blank.
    for (const std::vector<std::string>& choice : {std::vector<std::string>{}, {".exe", "md", "  "}}) {
        KeyStore s;
        ASSERT_TRUE(applyAssociations(s, {".md", ".png"}, kExe));
        plantOthers(s);
        // the executable is not needed to remove
        ASSERT_TRUE(applyAssociations(s, choice, ""));
        EXPECT_FALSE(isRegistered(s));
        EXPECT_TRUE(associatedExts(s).empty());
        EXPECT_FALSE(s.exists("Software\\Classes\\Folioquill.Document"));
        EXPECT_FALSE(s.exists("Software\\Folioquill\\Capabilities"));
        // Only the Capabilities branch goes; its parent key may hold other settings and stays.
        EXPECT_TRUE(s.exists("Software\\Folioquill"));
        EXPECT_FALSE(s.hasValue("Software\\RegisteredApplications", "Folioquill"));
        EXPECT_FALSE(s.exists(openWithList(".png")));
        expectNoLegacy(s);
        expectOthersKept(s);
    }
}

TEST(OpenWith, EarlierNameVanishesOnEveryApplyAndRemoval) {
    {
        KeyStore s;
        plantOthers(s);
        ASSERT_TRUE(applyAssociations(s, {".pdf"}, kExe));
        expectNoLegacy(s);
    }
    {
        KeyStore s;
        plantOthers(s);
        ASSERT_TRUE(removeAssociations(s));  // the current name was never registered
        expectNoLegacy(s);
        expectOthersKept(s);
    }
    {
        // even when the executable's path is unknown and applying fails
        KeyStore s;
        plantOthers(s);
        // A real choice needs an executable, so this call fails, yet the earlier name has to be
        // gone by then: a failed apply is not free of effects.
        const auto st = applyAssociations(s, {".md"}, "");
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error(), kNoExecutable);
        expectNoLegacy(s);
        EXPECT_FALSE(isRegistered(s));
    }
}

TEST(OpenWith, RemovingWhenNothingIsRegisteredSucceeds) {
    KeyStore s;
    EXPECT_TRUE(removeAssociations(s));
    EXPECT_TRUE(s.keys().empty());
    // Removing from an empty store must not create the keys it looks through.
    dropExt(s, ".md", kExeKey, kProgId);
    removeOpenWith(s, kExeKey, kProgId);
    EXPECT_TRUE(s.keys().empty());
}

TEST(OpenWith, AnotherExecutableNameRegistersUnderTheFixedName) {
    KeyStore s;
    ASSERT_TRUE(applyAssociations(s, {".md"}, "/home/u/bin/fq-nightly"));
    EXPECT_TRUE(isRegistered(s));
    // The command runs the real path while the Applications key keeps the name folioquill.exe, so
    // lookup and removal do not depend on what the binary is called.
    EXPECT_EQ(s.values(kApp + "\\shell\\open\\command")->at(""), "\"/home/u/bin/fq-nightly\" \"%1\"");
    EXPECT_FALSE(s.exists("Software\\Classes\\Applications\\fq-nightly"));
    EXPECT_TRUE(s.exists(openWithList(".md")));
}

TEST(OpenWith, AssociatedNeedsOurValueInOpenWithProgids) {
    KeyStore s;
    // The value's name decides; its data is ignored.
    ASSERT_TRUE(s.setValues(progids(".md"), {{"Folioquill.Document", "any data"}}));
    ASSERT_TRUE(s.setValues(progids(".txt"), {{"Other", ""}}));
    // An OpenWithList key alone does not make .pdf associated.
    ASSERT_TRUE(s.setValues(openWithList(".pdf"), {}));
    ASSERT_TRUE(s.setValues(progids(".exe"), {{"Folioquill.Document", ""}}));  // outside the table
    EXPECT_EQ(associatedExts(s), (std::set<std::string>{".md"}));
    // Having our value under an extension is not enough to count as registered.
    EXPECT_FALSE(isRegistered(s));
}
