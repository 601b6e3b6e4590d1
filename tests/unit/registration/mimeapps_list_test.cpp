#include "registration/mimeapps_list.hpp"

#include <gtest/gtest.h>

using namespace fq;

namespace {

const Pin kPlain{"text/plain", "vim.desktop"};
const Pin kPython{"text/x-python", "vim.desktop"};

// A user's file with comments, odd spacing, another group after the defaults
// and the same text as a pin's line in a group that is not the defaults.
const std::string kUserFile =
    "# mine\n"
    "[Added Associations]\n"
    "text/plain=vim.desktop\n"
    "\n"
    "[Default Applications]\n"
    "image/png = eog.desktop\n"
    "# keep\n"
    "\n"
    "[Removed Associations]\n"
    "text/html=firefox.desktop;\n";

}  // namespace

TEST(MimeappsList, PinsGoIntoTheDefaultsGroupAndComeOutAgainLeavingEveryOtherByte) {
    // Only the pins' lines go again: a group header added for them stays.
    struct Case {
        const char* name;
        std::string before;
        std::string pinned;
        std::string unpinned;
    };
    const std::vector<Case> cases = {
        {"no file", "", "[Default Applications]\ntext/plain=vim.desktop\ntext/x-python=vim.desktop\n",
         "[Default Applications]\n"},
        {"no defaults group", "[Added Associations]\na/b=c.desktop\n",
         "[Added Associations]\na/b=c.desktop\n\n[Default Applications]\n"
         "text/plain=vim.desktop\ntext/x-python=vim.desktop\n",
         "[Added Associations]\na/b=c.desktop\n\n[Default Applications]\n"},
        {"defaults in the middle", kUserFile,
         "# mine\n[Added Associations]\ntext/plain=vim.desktop\n\n[Default Applications]\nimage/png = eog.desktop\n"
         "# keep\ntext/plain=vim.desktop\ntext/x-python=vim.desktop\n\n[Removed Associations]\n"
         "text/html=firefox.desktop;\n",
         kUserFile},
        {"CRLF lines", "[Default Applications]\r\na/b=c.desktop\r\n",
         "[Default Applications]\r\na/b=c.desktop\r\ntext/plain=vim.desktop\r\ntext/x-python=vim.desktop\r\n",
         "[Default Applications]\r\na/b=c.desktop\r\n"},
    };
    for (const auto& c : cases) {
        const std::string pinned = addPins(c.before, {kPlain, kPython});
        EXPECT_EQ(pinned, c.pinned) << c.name;
        EXPECT_EQ(removePins(pinned, {kPlain, kPython}), c.unpinned) << c.name;
    }
    // A last line without its line feed gets one before the pins.
    EXPECT_EQ(addPins("[Default Applications]\na/b=c.desktop", {kPlain}),
              "[Default Applications]\na/b=c.desktop\ntext/plain=vim.desktop\n");
    EXPECT_EQ(addPins(kUserFile, {}), kUserFile);
}

TEST(MimeappsList, OnlyLinesStillAsWrittenAreTakenAway) {
    const std::string pinned = addPins(kUserFile, {kPlain, kPython});
    std::string edited = pinned;
    const std::string line = "text/x-python=vim.desktop\n";
    edited.replace(edited.find(line), line.size(), "text/x-python=emacs.desktop\n");
    const std::string removed = removePins(edited, {kPlain, kPython});
    EXPECT_EQ(removed.find("text/plain=vim.desktop\n\n[Removed"), std::string::npos);
    EXPECT_NE(removed.find("# keep\ntext/x-python=emacs.desktop\n\n[Removed"), std::string::npos) << removed;
    // The same text in [Added Associations] is the user's.
    EXPECT_NE(removed.find("[Added Associations]\ntext/plain=vim.desktop\n"), std::string::npos) << removed;
    EXPECT_EQ(removePins(kUserFile, {kPlain}), kUserFile);
}

TEST(MimeappsList, NamesDefaultForReadsOnlyTheDefaultsGroup) {
    EXPECT_TRUE(namesDefaultFor(kUserFile, "image/png"));
    EXPECT_FALSE(namesDefaultFor(kUserFile, "text/plain"));  // only added
    EXPECT_FALSE(namesDefaultFor(kUserFile, "text/html"));
    EXPECT_FALSE(namesDefaultFor("[Default Applications]\n# text/plain=vim.desktop\n", "text/plain"));
    EXPECT_FALSE(namesDefaultFor("", "text/plain"));
}
