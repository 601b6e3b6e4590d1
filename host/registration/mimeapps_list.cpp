/*
 * Edits mimeapps.list as plain text, without parsing it into a model and writing it out again. The
 * text is cut into lines that remember their byte offsets; group headers decide which of them
 * count, and additions and removals are then made at those offsets in the original text. Both
 * edits build their lines with pinLine, which is how removePins recognises what addPins wrote. All
 * functions work on strings in memory, and reading and writing the file is up to the caller.
 */
#include "registration/mimeapps_list.hpp"

#include <algorithm>
#include <optional>

namespace fq {
namespace {

// Offsets into the text, end exclusive. Each line begins where the one before it ends, so cutting
// begin to end takes out a whole line with its line ending.
struct Line {
    size_t begin = 0;
    size_t end = 0;         // past the line feed, if any
    std::string_view body;  // without "\r\n" or "\n"
};

// "a\r\nb" gives {0, 3, "a"} and {3, 4, "b"}; a final line feed starts no extra line, and empty
// text has no lines. The bodies are views, so text must outlive the result.
std::vector<Line> linesOf(std::string_view text) {
    std::vector<Line> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t lf = text.find('\n', at);
        const size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        std::string_view body = text.substr(at, (lf == std::string_view::npos ? text.size() : lf) - at);
        if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
        out.push_back({at, end, body});
        at = end;
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Whether body is a group header; its name goes to *name.
bool isHeader(std::string_view body, std::string_view* name) {
    const auto t = trimmed(body);
    // The size test protects front() and back() on a blank line. "[]" passes as a group with an
    // empty name.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    *name = t.substr(1, t.size() - 2);
    return true;
}

// Calls visit(line, inDefaults) for every line.
template <typename Visit>
void walk(const std::vector<Line>& lines, Visit visit) {
    bool inDefaults = false;
    for (const auto& line : lines) {
        std::string_view name;
        if (isHeader(line.body, &name)) {
            // Set anew at each header, so a second group of the same name counts too, while lines
            // before the first header do not.
            inDefaults = name == kDefaultsGroup;
            continue;
        }
        visit(line, inDefaults);
    }
}

// " text/html = a.desktop" gives "text/html". Blank lines, comments and lines without "=" give an
// empty key, which matches no real MIME type.
std::string_view keyOf(std::string_view body) {
    const auto t = trimmed(body);
    if (t.empty() || t.front() == '#') return {};
    const auto eq = t.find('=');
    return eq == std::string_view::npos ? std::string_view{} : trimmed(t.substr(0, eq));
}

}  // namespace

std::string pinLine(const Pin& pin) { return pin.mimeType + "=" + pin.desktopId; }

bool namesDefaultFor(std::string_view text, std::string_view mimeType) {
    bool found = false;
    walk(linesOf(text), [&](const Line& line, bool inDefaults) {
        // The value is not looked at, so "text/html=" with nothing after it still counts as the
        // user's own choice.
        if (inDefaults && keyOf(line.body) == mimeType) found = true;
    });
    return found;
}

std::string addPins(std::string_view text, const std::vector<Pin>& pins) {
    // Without this early return, a text that has no defaults group would gain an empty one.
    if (pins.empty()) return std::string(text);
    const auto lines = linesOf(text);
    // Past the last key or comment line of the first defaults group.
    std::optional<size_t> insertAt;
    bool inFirst = false;
    bool seen = false;
    std::string newline = "\n";
    for (const auto& line : lines) {
        std::string_view name;
        if (isHeader(line.body, &name)) {
            // Once seen is set, a later group of the same name no longer moves the insertion
            // point.
            inFirst = !seen && name == kDefaultsGroup;
            if (inFirst) {
                seen = true;
                insertAt = line.end;
                if (text.substr(line.begin, line.end - line.begin).ends_with("\r\n")) newline = "\r\n";
            }
            continue;
        }
        // Blank lines do not move the point, so the new lines go above the gap that separates this
        // group from the next.
        if (inFirst && !trimmed(line.body).empty()) insertAt = line.end;
    }
    std::string added;
    for (const auto& pin : pins) added += pinLine(pin) + newline;
    std::string out(text);
    if (insertAt) {
        // A group whose last line has no line feed gets one before ours.
        if (*insertAt > 0 && out[*insertAt - 1] != '\n') added.insert(0, newline);
        out.insert(*insertAt, added);
        return out;
    }
    // No group was found: an unfinished last line is closed first, then a blank line sets the new
    // group apart. Empty text gets neither and starts with the header.
    if (!out.empty() && out.back() != '\n') out += '\n';
    if (!out.empty()) out += '\n';
    return out + "[" + kDefaultsGroup + "]\n" + added;
}

std::string removePins(std::string_view text, const std::vector<Pin>& pins) {
    std::vector<std::string> written;
    for (const auto& pin : pins) written.push_back(pinLine(pin));
    std::string out;
    size_t kept = 0;
    walk(linesOf(text), [&](const Line& line, bool inDefaults) {
        // The whole body is compared, untrimmed: an added space or a changed desktop id makes the
        // line the user's and it stays. The carriage return is already off the body, so CRLF files
        // match as well.
        if (!inDefaults || std::find(written.begin(), written.end(), line.body) == written.end()) return;
        // kept is the offset up to which text has been copied or skipped. Copying the stretch
        // before each match, and the rest after the walk, leaves the other bytes as they were.
        out.append(text.substr(kept, line.begin - kept));
        kept = line.end;
    });
    out.append(text.substr(kept));
    return out;
}

}  // namespace fq
