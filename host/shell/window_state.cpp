/*
 * Reads, checks and writes the window's placement, and decides which placement is worth keeping.
 * Loading goes through parseWindowState, so a record from disk has passed the type, range and
 * minimum size checks. At start touchesAnyMonitor can tell whether a rectangle is still visible;
 * at close placementToSave picks the record that windowStateJson turns into text.
 */
#include "shell/window_state.hpp"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/file_io.hpp"
#include "common/error.hpp"
#include "common/unique_fd.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;

// True means out is usable: a missing key leaves its old value. False means the value is not an
// integer or does not fit 32 bits.
bool readInt(const Json& obj, const char* key, int32_t& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_number_integer()) return false;
    const int64_t v = it->get<int64_t>();
    // Large unsigned values need their own test, because 18446744073709551615 read as signed 64
    // bits becomes -1 and would pass the range check below.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

Expected<WindowState> parseWindowState(std::string_view text) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (!j.is_object()) return fail("not an object");
    WindowState s;
    for (auto [key, field] : {std::pair{"Left", &s.left}, std::pair{"Top", &s.top}, std::pair{"Width", &s.width},
                              std::pair{"Height", &s.height}}) {
        if (!readInt(j, key, *field)) return fail(std::string("bad ") + key);
    }
    if (const auto it = j.find("Maximized"); it != j.end()) {
        if (!it->is_boolean()) return fail("bad Maximized");
        s.maximized = it->get<bool>();
    }
    // This also rejects a record without Width or Height, since those fields stay 0.
    if (s.width < kMinWindowWidth || s.height < kMinWindowHeight) return fail("bad size");
    return s;
}

Expected<WindowState> loadWindowState(const std::string& cfgDir) {
    const std::string path = cfgDir + "/window.json";
    const std::string text = TRY(readSmallFile(path, 64 * 1024));
    return parseWindowState(text);
}

std::string windowStateJson(const WindowState& s) {
    Json j = Json::object();
    j["Left"] = s.left;
    j["Top"] = s.top;
    j["Width"] = s.width;
    j["Height"] = s.height;
    j["Maximized"] = s.maximized;
    return j.dump();
}

Status saveWindowState(const std::string& cfgDir, const WindowState& state) {
    const std::string path = cfgDir + "/window.json";
    return writeWholeFile(path, windowStateJson(state));
}

bool touchesAnyMonitor(const WindowState& s, const std::vector<ScreenArea>& monitors) {
    // Sums are made in 64 bits, since a stored left near the 32-bit limit plus a width would
    // overflow.
    const int64_t left = s.left, top = s.top, right = left + s.width, bottom = top + s.height;
    for (const auto& m : monitors) {
        const int64_t mr = int64_t{m.x} + m.width, mb = int64_t{m.y} + m.height;
        // Right and bottom edges are exclusive: on a monitor at x 0 with width 1920, a window with
        // left 1919 touches and one with left 1920 does not.
        if (left < mr && m.x < right && top < mb && m.y < bottom) return true;
    }
    return false;
}

std::optional<WindowState> placementToSave(const WindowNow& now, const std::optional<WindowState>& lastNormal,
                                           const Expected<WindowState>& saved) {
    if (now.minimized) return std::nullopt;
    WindowState out = now.rect;
    if (!out.maximized) return out;
    const WindowState* normal = lastNormal ? &*lastNormal : saved ? &*saved : nullptr;
    // Only the rectangle is replaced; maximized stays true, so the record holds both the maximised
    // state and the size to return to.
    if (normal) {
        out.left = normal->left;
        out.top = normal->top;
        out.width = normal->width;
        out.height = normal->height;
    }
    return out;
}

}  // namespace fq
