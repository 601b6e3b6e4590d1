/*
 * Holds the decisions behind the dialogs and shell actions, apart from any window. Filters are
 * built from the kinds table through filterOf and anyCaseGlob. For saving, saveProposal splits the
 * page's path and yields the extension that withDefaultExt later puts on a bare name. For opening,
 * externalPath separates links from file paths, and externalTarget builds on it to refuse programs
 * before making a file URL.
 */
#include "shell/dialog_rules.hpp"

#include <array>
#include <cctype>
#include <sys/stat.h>

#include "common/sys.hpp"
#include "core/kinds.hpp"
#include "core/paths.hpp"

namespace fq {
namespace {

bool isFolder(const std::string& path) {
    auto st = sys::stat(path);
    return st && S_ISDIR(st->st_mode);
}

// Looks at the entry itself, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) { return static_cast<bool>(sys::lstat(path)); }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Only s is lowered, so tail must be given in lower case.
bool endsWithNoCase(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && lower(s.substr(s.size() - tail.size())) == tail;
}

// The result is a view into s and must not outlive it; text of nothing but white space gives an
// empty view.
std::string_view trimAscii(std::string_view s) {
    const char* space = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

DialogFilter filterOf(std::string name, std::initializer_list<std::string_view> kinds) {
    const std::vector<std::string_view> list(kinds);
    DialogFilter f{std::move(name), {}};
    for (const auto& p : dialogPatterns(list)) f.patterns.push_back(anyCaseGlob(p));
    return f;
}

}  // namespace

std::string anyCaseGlob(std::string_view pattern) {
    std::string out;
    for (char c : pattern) {
        const auto u = static_cast<unsigned char>(c);
        // Digits and signs pass through unchanged: "*.mp3" becomes "*.[mM][pP]3".
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

const std::vector<DialogFilter>& openDialogFilters() {
    // The first filter repeats the kinds of the narrower ones, so a kind added below must be added
    // there as well.
    static const std::vector<DialogFilter> filters = {
        filterOf("All supported files", {"md", "pdf", "docx", "html", "text", "image", "font", "audio", "video"}),
        filterOf("Documents", {"md", "pdf", "docx", "html"}),
        filterOf("Text and code", {"text"}),
        filterOf("Images", {"image"}),
        filterOf("Fonts", {"font"}),
        filterOf("Audio and video", {"audio", "video"}),
        DialogFilter{"All files", {"*"}},
    };
    return filters;
}

const std::vector<DialogFilter>& saveDialogFilters() {
    static const std::vector<DialogFilter> filters = {
        DialogFilter{"Markdown", {anyCaseGlob("*.md")}},
        DialogFilter{"Text", {anyCaseGlob("*.txt")}},
        DialogFilter{"All files", {"*"}},
    };
    return filters;
}

// With an existing /tmp, "/tmp/notes.md" gives the folder "/tmp", the name "notes.md" and the
// extension "md". A relative path or a missing folder leaves folder empty but keeps the name.
SaveProposal saveProposal(std::string_view proposed) {
    SaveProposal p;
    if (proposed.empty()) return p;
    const std::string path(proposed);
    if (path.starts_with("/") && isFolder(path)) {
        p.folder = cleanPath(path);
        return p;
    }
    const size_t slash = path.rfind('/');
    p.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash != std::string::npos) {
        // For "/notes.md" the part before the slash is empty, so the root is named outright.
        const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
        if (folder.starts_with("/") && isFolder(folder)) p.folder = cleanPath(folder);
    }
    const size_t dot = p.name.rfind('.');
    // A dot at the very end, as in "notes.", gives no extension.
    if (dot != std::string::npos && dot + 1 < p.name.size()) p.defaultExt = p.name.substr(dot + 1);
    return p;
}

std::string withDefaultExt(std::string_view chosen, std::string_view defaultExt) {
    std::string out(chosen);
    if (defaultExt.empty()) return out;
    const size_t slash = out.rfind('/');
    // Only the last element is searched, so the dot in "/a.b/notes" does not count as an
    // extension. The view points into out and is invalid once out grows.
    const std::string_view name = std::string_view(out).substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) {
        // "notes." already has its dot and becomes "notes.md", not "notes..md".
        if (!out.ends_with('.')) out += '.';
        out += defaultExt;
    }
    return out;
}

Expected<std::string> externalPath(std::string_view target) {
    const std::string_view trimmed = trimAscii(target);
    const std::string low = lower(trimmed.substr(0, 8));
    for (std::string_view scheme : {"http://", "https://", "mailto:", "tel:", "sms:"}) {
        if (low.starts_with(scheme)) return std::string();
    }
    std::string path(trimmed);
    if (low.starts_with("file:")) path = TRY(fileURLToPath(trimmed));
    return cleanAbs(path);
}

Expected<std::string> externalTarget(std::string_view target, const ProgramTypeCheck& isProgramType) {
    const std::string path = TRY(externalPath(target));
    if (path.empty()) return std::string(trimAscii(target));
    auto st = sys::stat(path);
    if (!st) return fail("file not found: " + path);
    // A link in a document must never start a program: not by an execute
    // bit, not as a launcher, not as a script its handler would run.
    const std::string refused = "refusing to open a program: " + path;
    // Folders carry execute bits too, as leave to enter them, so the program checks are for
    // regular files alone.
    if (S_ISREG(st->st_mode)) {
        if (st->st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return fail(refused);
        std::string real = path;
        // Both names are tested, so a link "notes.txt" to "app.desktop" is refused. The link's
        // text may be relative, since only its ending matters.
        if (auto target = sys::readlink(path)) real = *target;
        if (endsWithNoCase(path, ".desktop") || endsWithNoCase(real, ".desktop")) return fail(refused);
        // An empty check is skipped, because calling an empty std::function throws.
        if (isProgramType && isProgramType(path)) return fail(refused);
    }
    return fileURL(path);
}

Expected<std::string> revealTarget(std::string_view path) {
    std::string clean = TRY(cleanAbs(path));
    if (!exists(clean)) return fail("file not found: " + clean);
    return clean;
}

}  // namespace fq
