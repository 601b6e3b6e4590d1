// Edits of the user's mimeapps.list that touch only our own lines: every
// other line and group is kept byte for byte, line endings included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fq {

inline constexpr const char* kDefaultsGroup = "Default Applications";

struct Pin {
    std::string mimeType;
    std::string desktopId;
    bool operator==(const Pin&) const = default;
};

// The line a pin writes, without its line feed: "<type>=<desktop id>".
std::string pinLine(const Pin& pin);

// Whether a [Default Applications] group of text holds a key for mimeType.
bool namesDefaultFor(std::string_view text, std::string_view mimeType);

// text with each pin's line added at the end of its first [Default
// Applications] group, or in a new such group at the end.
std::string addPins(std::string_view text, const std::vector<Pin>& pins);

// text without the pins' lines in [Default Applications] groups, where such
// a line is still exactly as pinLine wrote it.
std::string removePins(std::string_view text, const std::vector<Pin>& pins);

}  // namespace fq
