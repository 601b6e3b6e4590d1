/*
 * Covers the life of a saved window placement: parsing its JSON, writing and reading window.json,
 * testing a rectangle against the monitors, and choosing what to store at close. The functions are
 * called directly with plain values, so no window or display is needed. Most tests walk a table of
 * cases and print the failing input.
 */
#include "shell/window_state.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/temp_folder.hpp"

using fq::WindowState;

TEST(WindowState, ReadingAndValidation) {
    struct Case {
        std::string text;
        std::string error;  // "" when valid
        WindowState want;
    };
    // 400 x 300 is the smallest size accepted; one less either way is "bad size". Left, Top and
    // Maximized fall back to 0, 0 and false, but a missing size is also "bad size", whereas a size
    // of the wrong type names its key. 4294967296 is 2^32, too big for a 32-bit integer, and must
    // be refused rather than wrapped to 0.
    const std::vector<Case> cases = {
        {R"({"Left":10,"Top":20,"Width":800,"Height":600,"Maximized":true})", "", {10, 20, 800, 600, true}},
        {R"({"Width":400,"Height":300})", "", {0, 0, 400, 300, false}},
        {R"({"Width":400,"Height":300,"Extra":"x","Left":-1920})", "", {-1920, 0, 400, 300, false}},
        {R"({"Width":399,"Height":300})", "bad size", {}},
        {R"({"Width":400,"Height":299})", "bad size", {}},
        {R"({"Left":5,"Top":5})", "bad size", {}},
        {R"({"Width":"800","Height":600})", "bad Width", {}},
        {R"({"Width":800.5,"Height":600})", "bad Width", {}},
        {R"({"Width":800,"Height":600,"Left":4294967296})", "bad Left", {}},
        {R"({"Width":800,"Height":600,"Maximized":1})", "bad Maximized", {}},
        {"[800,600]", "not an object", {}},
    };
    for (const auto& c : cases) {
        const auto r = fq::parseWindowState(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(r) << c.text << ": " << r.error();
            EXPECT_EQ(*r, c.want) << c.text;
        } else {
            ASSERT_FALSE(r) << c.text;
            EXPECT_EQ(r.error(), c.error) << c.text;
        }
    }
    // For text that is not JSON only the failure is pinned, not its wording.
    for (const char* broken : {"", "{", "{\"Width\":800,"}) EXPECT_FALSE(fq::parseWindowState(broken)) << broken;
}

TEST(WindowState, FileRoundTripIsDirectAndWorldReadable) {
    fq::testing::TempFolder dir;
    EXPECT_EQ(fq::loadWindowState(dir.root()).error(),
              "open " + dir.path("window.json") + ": No such file or directory");
    const WindowState s{-5, 30, 1024, 700, true};
    ASSERT_TRUE(fq::saveWindowState(dir.root(), s));
    EXPECT_EQ(fq::testing::readFile(dir.path("window.json")),
              R"({"Left":-5,"Top":30,"Width":1024,"Height":700,"Maximized":true})");
    struct stat st;
    ASSERT_EQ(::stat(dir.path("window.json").c_str(), &st), 0);
    // The mask drops the file-type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(*fq::loadWindowState(dir.root()), s);
}

TEST(WindowState, MonitorTest) {
    // The second monitor covers x from 1920 up to, but not including, 3200. A window at x -799
    // with width 800 ends at 1 and overlaps by one column; at -800 it ends at 0 and does not
    // touch.
    const std::vector<fq::ScreenArea> monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        WindowState s;
        bool touches;
    };
    const std::vector<Case> cases = {
        {{100, 100, 800, 600}, true},
        {{3000, 500, 800, 600}, true},      // on the second monitor
        {{-799, 0, 800, 600}, true},        // one pixel column on screen
        {{-800, 0, 800, 600}, false},       // just left of everything
        {{3200, 0, 800, 600}, false},       // right of the second monitor
        {{0, 1080, 800, 600}, false},       // below the first; the second starts at x 1920
        {{1500, 1000, 800, 600}, true},     // across both
        {{5000, 5000, 800, 600}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fq::touchesAnyMonitor(c.s, monitors), c.touches) << c.s.left << "," << c.s.top;
    }
    EXPECT_FALSE(fq::touchesAnyMonitor({0, 0, 800, 600}, {}));
}

TEST(WindowState, WhatIsSavedAtClose) {
    const WindowState maxRect{0, 0, 1920, 1080, true};
    const WindowState earlier{50, 60, 900, 700, false};
    const WindowState seen{70, 80, 1000, 750, false};
    const fq::Expected<WindowState> noFile = fq::fail("open: No such file or directory");
    struct Case {
        const char* name;
        fq::WindowNow now;
        std::optional<WindowState> lastNormal;
        fq::Expected<WindowState> saved;
        std::optional<WindowState> want;
    };
    // The flag after the rectangle in WindowNow marks a minimised window, for which nothing is
    // saved. For a maximised one the rectangle comes from the last normal placement of this run,
    // else from the saved file, else from the window itself, and Maximized is stored as true each
    // time.
    const std::vector<Case> cases = {
        {"normal", {{10, 20, 800, 600, false}, false}, seen, earlier, WindowState{10, 20, 800, 600, false}},
        {"maximised, seen normal in this run", {maxRect, false}, seen, earlier, WindowState{70, 80, 1000, 750, true}},
        {"maximised from the start, file there", {maxRect, false}, std::nullopt, earlier,
         WindowState{50, 60, 900, 700, true}},
        {"maximised, no file", {maxRect, false}, std::nullopt, noFile, maxRect},
        {"minimised", {{10, 20, 800, 600, false}, true}, seen, earlier, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fq::placementToSave(c.now, c.lastNormal, c.saved), c.want) << c.name;
}
