// The window's saved placement, "window.json" in the configuration folder:
// {"Left":..,"Top":..,"Width":..,"Height":..,"Maximized":..}, written whole
// with mode 0644. Valid only when it parses and is at least 400 x 300.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace fq {

struct WindowState {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool maximized = false;
    bool operator==(const WindowState&) const = default;
};

inline constexpr int32_t kMinWindowWidth = 400;
inline constexpr int32_t kMinWindowHeight = 300;

// A missing key leaves its field 0/false and other keys are ignored; a value
// of another type fails. Errors: the parser's text, "not an object",
// "bad size".
Expected<WindowState> parseWindowState(std::string_view text);

// Reads and validates cfgDir/window.json; the read error is "open PATH: ...".
Expected<WindowState> loadWindowState(const std::string& cfgDir);

std::string windowStateJson(const WindowState& state);

// Writes cfgDir/window.json directly (not through a temporary file), 0644.
Status saveWindowState(const std::string& cfgDir, const WindowState& state);

// One monitor's area on the screen.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// True when the saved rectangle shares at least one pixel with a monitor.
bool touchesAnyMonitor(const WindowState& state, const std::vector<ScreenArea>& monitors);

// What the window looks like at close.
struct WindowNow {
    WindowState rect;  // maximized set when the window is maximised
    bool minimized = false;
};

// The record to write at close, or nothing (minimised: the last saved one
// stays). While maximised, the rectangle is the last normal one seen in
// this run, else the saved file's, else the maximised one itself.
std::optional<WindowState> placementToSave(const WindowNow& now, const std::optional<WindowState>& lastNormal,
                                           const Expected<WindowState>& saved);

}  // namespace fq
