/*
 * Runs registration end to end against a temporary config and data folder, from the chosen
 * extensions to the saved store and the desktop file. The fixture Places supplies those folders;
 * tests call applyRegistration, lkAssociate or runRegistrationSwitch on it and then read the
 * outcome back through typesResult or a KeyStore opened from disk. The messages shown to the user
 * are compared word for word, and failing calls are checked for leaving no registry.json behind.
 */
#include "shell/registration_functions.hpp"
#include "registration/registration.hpp"

#include <filesystem>
#include <gtest/gtest.h>

#include "core/kinds.hpp"
#include "registration/key_store.hpp"
#include "registration/open_with.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

using namespace fq;
using fq::testing::readFile;
using fq::testing::ScopedEnv;
using fq::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// The cache tools are not needed here; an empty PATH keeps the tests quick.
struct Places {
    // Declared first because the two members below take paths from it; it is also destroyed last,
    // after PATH has been restored.
    TempFolder t;
    ScopedEnv path{"PATH", t.mkdir("bin")};
    RegistrationPlaces places{t.path("config"), t.path("data"), "/usr/bin/folioquill"};
};

}  // namespace

TEST(Registration, TypesResultRowsFollowTheTableWithTheirState) {
    Places p;
    auto before = typesResult(p.places.cfgDir);
    EXPECT_EQ(before["registered"], false);
    ASSERT_EQ(before["types"].size(), fileTypes().size());
    // Comparing the dumped text fixes the order of the fields as well as their values.
    EXPECT_EQ(before["types"][0].dump(),
              R"({"ext":".md","kind":"md","label":"Markdown","category":"Documents","associated":false})");
    // Row 13 depends on the table's order, so a row inserted above .json moves it. "lang" appears
    // here but not in the .md row.
    EXPECT_EQ(before["types"][13].dump(),
              R"({"ext":".json","kind":"text","label":"JSON","category":"Text and data","lang":"json","associated":false})");

    ASSERT_TRUE(applyRegistration(p.places, {".json", " .MD "}));
    const auto after = typesResult(p.places.cfgDir);
    EXPECT_EQ(after["registered"], true);
    std::vector<std::string> ticked;
    for (const auto& row : after["types"]) {
        if (row["associated"] == true) ticked.push_back(row["ext"]);
    }
    // The choice was given as .json, then " .MD "; the rows come back in table order with the
    // spelling cleaned.
    EXPECT_EQ(ticked, (std::vector<std::string>{".md", ".json"}));
}

TEST(Registration, MessagesCountTheStringsAsSent) {
    Places p;
    struct Case {
        std::vector<std::string> sent;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, "Folioquill is no longer listed under \"Open with\" for any file type."},
        {{".md"}, "Folioquill is now listed under \"Open with\" for 1 file type."},
        {{".md", ".txt", ".pdf"}, "Folioquill is now listed under \"Open with\" for 3 file types."},
        // counted before trimming and filtering
        {{".md", ".MD ", ".exe"}, "Folioquill is now listed under \"Open with\" for 3 file types."},
    };
    // All cases share one Places, so each call replaces the choice of the one before. In the last
    // case three strings are sent and only .md survives the filter, yet the message says 3.
    for (const auto& c : cases) {
        const auto r = lkAssociate(p.places, c.sent);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, c.message);
    }
}

TEST(Registration, RegisterWinsOverUnregister) {
    struct Case {
        bool reg, unreg;
        std::optional<std::string> message;
        bool registered;
    };
    const std::vector<Case> cases = {
        {false, false, std::nullopt, false},
        {true, false, kRegisteredMessage, true},
        {true, true, kRegisteredMessage, true},
        {false, true, kUnregisteredMessage, false},
    };
    for (const auto& c : cases) {
        Places p;
        // Each case starts out registered for .md alone, so registering has to widen the list to
        // the whole table and unregistering has to empty it.
        ASSERT_TRUE(applyRegistration(p.places, {".md"}));
        const auto out = runRegistrationSwitch(c.reg, c.unreg, p.places);
        ASSERT_EQ(out.has_value(), c.message.has_value());
        // With neither switch given there is no outcome to look into; the program would simply go
        // on.
        if (!out) continue;
        // Two layers: *out is the result inside the optional, and **out its message.
        ASSERT_TRUE(*out) << out->error();
        EXPECT_EQ(**out, *c.message);
        // Opened afresh from the folder, so this checks what was saved, not what was held in
        // memory.
        const KeyStore s = KeyStore::open(p.places.cfgDir);
        EXPECT_EQ(isRegistered(s), c.registered);
        EXPECT_EQ(associatedExts(s).size(), c.registered ? fileTypes().size() : 0u);
        EXPECT_EQ(fs::exists(p.places.desktop().desktopFile()), c.registered);
    }
    // Spelled out here in full, so changing the constant's wording means changing this text too.
    EXPECT_EQ(std::string(kRegisteredMessage),
              "Folioquill is now listed under \"Open with\" for every file type it can show.\n\n"
              "To choose the types, or to make Folioquill the default for a type, open File types inside the app "
              "(folioquill -associate).");
}

TEST(Registration, FailuresAreTheSwitchsErrorAndLeaveTheStore) {
    Places p;
    p.places.exe = "";
    const auto out = runRegistrationSwitch(true, false, p.places);
    // The optional is filled, since a switch was given, but the result in it is an error.
    ASSERT_TRUE(out && !*out);
    EXPECT_EQ(out->error(), kNoExecutable);
    EXPECT_FALSE(fs::exists(p.places.cfgDir + "/registry.json"));
    // A desktop entry is read line by line, so a line feed in the path would break it apart. The
    // refusal must also keep the store from being saved.
    p.places.exe = "/bad\npath";
    const auto bad = lkAssociate(p.places, {".md"});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "the program's path cannot be written into a desktop entry: /bad\npath");
    EXPECT_FALSE(fs::exists(p.places.cfgDir + "/registry.json"));
}

TEST(Registration, DamagedStoreIsReplacedWholeAndKeptAside) {
    Places p;
    // The JSON breaks off inside its first entry, as after an interrupted write.
    p.t.write("config/registry.json", "{\"Software\\\\Classes\\\\.md\\\\OpenWithProgids\": {\"Folioquill.Document\"");
    const auto types = typesResult(p.places.cfgDir);  // read as empty
    EXPECT_EQ(types["registered"], false);
    ASSERT_TRUE(applyRegistration(p.places, {".txt"}));
    const KeyStore s = KeyStore::open(p.places.cfgDir);
    EXPECT_FALSE(s.damaged());
    // Only .txt: nothing is salvaged from the damaged text, which mentioned .md.
    EXPECT_EQ(associatedExts(s), (std::set<std::string>{".txt"}));
    // The first ten characters are enough to recognise the old content.
    EXPECT_EQ(readFile(p.places.cfgDir + "/registry.json.damaged").substr(0, 10), "{\"Software");
}
