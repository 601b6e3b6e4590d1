// The page names no path the user did not give it: every host function that
// takes a path refuses one never opened, before reading or writing anything,
// and the dialogs, the opened folder and the stored state are what grant.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "shell/bridge.hpp"
#include "shell/host_functions.hpp"
#include "shell/opened_documents.hpp"
#include "shell/state_grants.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using fq::testing::TempFolder;

// Sends one host function call through a Bridge as JSON text and folds the outcome into a string:
// the serialized value, or "ERR " and the message. It only suits functions that answer before
// receive returns, because the callback writes into a local; one that has not answered by then
// gives "<never answered>".
std::string call(const HostFunctions& f, const std::string& name, Json args) {
    Bridge bridge(f, nullptr);
    std::optional<std::string> out;
    const Json message = {{"name", name}, {"args", std::move(args)}};
    if (!bridge.receive(message.dump(), [&out](Answer a) { out = a ? *a : "ERR " + a.error(); })) return "<dropped>";
    return out ? *out : "<never answered>";
}

// Compares the whole answer, so a call that fails for another reason, such as a missing file, does
// not count as refused.
bool refused(const std::string& answer, const char* text) { return answer == std::string("ERR ") + text; }

// Answers each dialog at once with what the test set.
struct ChoosingWindow : WindowServices {
    // The answers are passed on before the dialog method returns, which lets call() pick them up
    // without an event loop.
    std::vector<std::string> files;
    std::string folder;
    std::string saveAs;
    void setTitle(const std::string&) override {}
    void openDialog(const std::vector<DialogFilter>&, Done<std::vector<std::string>> done) override { done(files); }
    void folderDialog(Done<std::string> done) override { done(folder); }
    void saveDialog(const SaveProposal&, const std::vector<DialogFilter>&, Done<std::string> done) override {
        done(saveAs);
    }
};

// Members are built in this order: t must exist before the strings that write into it, and f is
// made last, once app has its config folder and window. app.window points at this object's own
// window, so a Desk must not be copied or moved.
struct Desk {
    TempFolder t;
    std::string doc = t.write("docs/a.md", "# A\n");
    std::string sibling = t.write("docs/sub/b.md", "# B\n");
    std::string secret = t.write("private/key.txt", "the key 7c1f");
    // Lies below docs but behind a dot name, to show that a grant for the tree stops at hidden
    // names.
    std::string hiddenInTree = t.write("docs/.git/config", "hidden");
    std::string shared = t.mkdir("shared");
    App app;
    ChoosingWindow window;
    HostFunctions f;
    Desk() {
        app.folders.cfgDir = t.mkdir("cfg");
        t.mkdir("cfg/backups");
        app.window = &window;
        f = makeHostFunctions(app);
    }
};

TEST(Grants, NothingOpenedRefusesEveryPathFunction) {
    Desk d;
    const std::string secretDir = d.t.path("private");
    struct Case {
        const char* name;
        Json args;
        const char* error;
    };
    const Case cases[] = {
        {"lkLoad", {d.secret}, kNotOpened},
        {"lkMod", {d.secret}, kNotOpened},
        {"lkCopyImage", {d.secret}, kNotOpened},
        {"lkPdfInfo", {d.secret}, kNotOpened},
        {"lkPdfText", {d.secret, 0}, kNotOpened},
        {"lkPicturePreview", {d.secret, 100, 100}, kNotOpened},
        {"lkOcr", {d.secret, 1}, kNotOpened},
        {"lkRecovery", {d.secret, "typed", ""}, kNotOpened},
        {"lkReveal", {d.secret}, kNotOpened},
        {"lkOpenExternal", {d.secret}, kNotOpened},
        {"lkOpenExternal", {"file://" + d.secret}, kNotOpened},
        {"lkList", {secretDir, true}, kFolderNotOpened},
        {"lkSearch", {secretDir, "key"}, kFolderNotOpened},
        {"lkSave", {d.secret, "overwritten", "", true}, kNotWritable},
        {"lkSave", {d.t.path("private/new.txt"), "made", "", true}, kNotWritable},
    };
    for (const auto& c : cases) EXPECT_TRUE(refused(call(d.f, c.name, c.args), c.error)) << c.name << " " << c.args;
    // The right error text alone would not show that nothing happened first, so the disk is looked
    // at too: old content intact, no new file, no recovery folder.
    EXPECT_EQ(fq::testing::readFile(d.secret), "the key 7c1f");
    EXPECT_FALSE(std::filesystem::exists(d.t.path("private/new.txt")));
    EXPECT_FALSE(std::filesystem::exists(d.app.folders.recoveryDir()));
    // what is not a path at all keeps its own error
    EXPECT_EQ(call(d.f, "lkLoad", {"relative.md"}), "ERR not an absolute path: relative.md");
    // web links need no grant
    EXPECT_NE(call(d.f, "lkOpenExternal", {"https://example.com/"}), std::string("ERR ") + kNotOpened);
}

TEST(Grants, TheOpenDialogOpensTheFileAndItsFolderTree) {
    Desk d;
    d.window.files = {d.doc};
    EXPECT_EQ(call(d.f, "lkOpenDialog", Json::array()), Json::array({d.doc}).dump());
    EXPECT_NE(call(d.f, "lkLoad", {d.doc}).find("\"path\""), std::string::npos);
    // a link between documents of the same tree, the tree, a search of it
    EXPECT_NE(call(d.f, "lkLoad", {d.sibling}).find("\"path\""), std::string::npos);
    EXPECT_NE(call(d.f, "lkList", {d.t.path("docs"), false}).find("\"names\""), std::string::npos);
    EXPECT_NE(call(d.f, "lkList", {d.t.path("docs/sub"), false}).find("\"names\""), std::string::npos);
    EXPECT_NE(call(d.f, "lkSearch", {d.t.path("docs"), "# B"}).find("\"hits\""), std::string::npos);
    // never out of it, never into a hidden name
    EXPECT_TRUE(refused(call(d.f, "lkLoad", {d.secret}), kNotOpened));
    // As text this path begins with the opened folder, so comparing prefixes without resolving the
    // dots would let it through.
    EXPECT_TRUE(refused(call(d.f, "lkLoad", {d.t.path("docs/../private/key.txt")}), kNotOpened));
    EXPECT_TRUE(refused(call(d.f, "lkLoad", {d.hiddenInTree}), kNotOpened));
    EXPECT_TRUE(refused(call(d.f, "lkList", {d.t.path(""), false}), kFolderNotOpened));
    EXPECT_TRUE(refused(call(d.f, "lkList", {d.t.path("docs/.git"), true}), kFolderNotOpened));
    // an opened document is written; one merely in the tree once it is opened
    const std::string saved = call(d.f, "lkSave", {d.doc, "# A2\n", "", true});
    EXPECT_NE(saved.find("\"conflict\":false"), std::string::npos) << saved;
    EXPECT_EQ(fq::testing::readFile(d.doc), "# A2\n");
    // Depends on the lkLoad of this sibling further up, which made it an opened document.
    EXPECT_NE(call(d.f, "lkSave", {d.sibling, "# B2\n", "", true}).find("\"conflict\":false"), std::string::npos);
    // c.md does not exist and no dialog named it; lying in a readable tree is not enough to create
    // it.
    EXPECT_TRUE(refused(call(d.f, "lkSave", {d.t.path("docs/c.md"), "new", "", true}), kNotWritable));
    EXPECT_FALSE(std::filesystem::exists(d.t.path("docs/c.md")));
}

// The save dialog grants one exact path, even before a file exists there, while the folder dialog
// grants listing and reading of what lies in the chosen folder.
TEST(Grants, TheSaveDialogsAnswerMayBeWrittenAndTheFolderDialogsListed) {
    Desk d;
    d.window.saveAs = d.t.path("shared/Untitled.md");
    EXPECT_EQ(call(d.f, "lkSaveAsDialog", {"Untitled.md"}), Json(d.window.saveAs).dump());
    EXPECT_NE(call(d.f, "lkSave", {d.window.saveAs, "# New\n", "", true}).find("\"conflict\":false"),
              std::string::npos);
    EXPECT_EQ(fq::testing::readFile(d.window.saveAs), "# New\n");
    EXPECT_TRUE(refused(call(d.f, "lkSave", {d.t.path("shared/Other.md"), "x", "", true}), kNotWritable));

    d.window.folder = d.t.path("private");
    EXPECT_TRUE(refused(call(d.f, "lkList", {d.window.folder, false}), kFolderNotOpened));
    EXPECT_EQ(call(d.f, "lkFolderDialog", Json::array()), Json(d.window.folder).dump());
    EXPECT_NE(call(d.f, "lkList", {d.window.folder, false}).find("key.txt"), std::string::npos);
    EXPECT_NE(call(d.f, "lkLoad", {d.secret}).find("the key 7c1f"), std::string::npos);
}

// The state names paths the next start grants: a page cannot slip one in.
TEST(Grants, TheStoredStateKeepsOnlyWhatTheUserOpened) {
    Desk d;
    // Opening a.md also covers its folder tree, which is why deleted.md passes below although no
    // such file exists.
    d.app.opened.addDocument(d.doc);
    const std::string gone = d.t.path("docs/deleted.md");
    const Json state = {{"theme", "dark"},
                        {"tabs", {d.doc, d.secret, "", gone}},
                        {"active", 1},
                        {"recent", {d.secret, d.doc, 7, d.hiddenInTree}},
                        {"folder", d.t.path("private")}};
    EXPECT_EQ(call(d.f, "lkStateSet", Json::array({state})), "true");
    const Json written = Json::parse(fq::testing::readFile(d.app.folders.cfgDir + "/state.json"));
    // The lists are cleaned in two ways. In tabs a refused path becomes an empty string and keeps
    // its place, so active 1 still means the second tab: [doc, secret, "", gone] turns into [doc,
    // "", "", gone]. In recent refused paths are removed and the rest closes up, leaving doc and
    // the 7, which is no path. A refused folder becomes an empty string.
    EXPECT_EQ(written, Json({{"theme", "dark"},
                             {"tabs", {d.doc, "", "", gone}},
                             {"active", 1},
                             {"recent", {d.doc, 7}},
                             {"folder", ""}}));

    // and what the state holds at start is granted: existing files and folders only
    OpenedDocuments next;
    grantStoredState(next, Json{{"tabs", {d.doc, gone}}, {"recent", {d.t.path("shared")}}, {"folder", d.shared}});
    EXPECT_TRUE(next.mayRead(d.doc));
    EXPECT_TRUE(next.mayList(d.shared));
    EXPECT_TRUE(next.mayWrite(d.doc));
    EXPECT_FALSE(next.mayRead(d.secret));
    OpenedDocuments none;
    // Wrong kinds grant nothing: tabs that is no list is passed over, a folder under recent does
    // not become listable, and a file under folder does not become readable.
    grantStoredState(none, Json{{"tabs", "not a list"}, {"recent", {d.t.path("private")}}, {"folder", d.secret}});
    EXPECT_FALSE(none.mayList(d.t.path("private")));
    EXPECT_FALSE(none.mayRead(d.secret));
}

// A later start's request and the command line name files or folders.
TEST(Grants, NamedPathsOpenByWhatTheyAre) {
    TempFolder t;
    const std::string doc = t.write("a/doc.md", "x");
    const std::string folder = t.mkdir("b");
    OpenedDocuments opened;
    // addPath goes by what is on disk: a file becomes writable and its folder listable, a folder
    // becomes listable only, and a missing path grants nothing.
    opened.addPath(doc);
    opened.addPath(folder);
    opened.addPath(t.path("missing.md"));
    EXPECT_TRUE(opened.mayWrite(doc));
    EXPECT_TRUE(opened.mayList(t.path("a")));
    EXPECT_TRUE(opened.mayList(folder));
    EXPECT_FALSE(opened.mayWrite(t.path("b/new.md"))) << "a folder's files are not writable by being in it";
    EXPECT_FALSE(opened.mayRead(t.path("missing.md")));
    EXPECT_EQ(opened.mayRead(t.path("c.md")).error(), kNotOpened);
    EXPECT_TRUE(opened.mayReach(folder));
}

}  // namespace
}  // namespace fq
