/*
 * Decides by text alone whether a path may be read, listed, written or named, from the grants in
 * DocAccess. For trees, the path as named and the path as resolved must both pass. plainAbsolute
 * runs before the tree tests, because those compare prefixes and would be misled by a ".."
 * segment. The granted variants hand over to the readable or listable test when real is set, and
 * judge by the name when it is empty.
 */
#include "core/doc_access.hpp"

namespace fq {
namespace {

// Absolute, without empty, "." or ".." segments, without NUL, not ending in "/".
bool plainAbsolute(std::string_view p) {
    if (p.size() < 2 || p.front() != '/' || p.back() == '/' || p.find('\0') != std::string_view::npos) return false;
    size_t start = 1;
    // Since p does not end in "/", the last segment leaves start at size + 1, which stops the
    // loop.
    while (start <= p.size()) {
        const size_t end = std::min(p.find('/', start), p.size());
        const std::string_view seg = p.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

// The part of p below dir ("" when p is not strictly below it).
std::string_view below(std::string_view p, std::string_view dir) {
    const size_t skip = dir == "/" ? 1 : dir.size() + 1;
    // The character after dir must be a slash: with dir "/a", "/a/b" gives "b", but "/abc" gives
    // nothing.
    if (p.size() <= skip || p.substr(0, dir.size()) != dir || (dir != "/" && p[dir.size()] != '/')) return {};
    return p.substr(skip);
}

// rest must not be empty, since front() is read at once; visibleBelow checks that first.
bool holdsHiddenName(std::string_view rest) {
    if (rest.front() == '.') return true;
    return rest.find("/.") != std::string_view::npos;
}

bool visibleBelow(std::string_view p, std::string_view dir) {
    const std::string_view rest = below(p, dir);
    return !rest.empty() && !holdsHiddenName(rest);
}

bool sameOrVisibleBelow(std::string_view p, std::string_view dir) { return p == dir || visibleBelow(p, dir); }

}  // namespace

bool docReadable(const DocAccess& access, std::string_view path, std::string_view real) {
    if (!plainAbsolute(path) || !plainAbsolute(real)) return false;
    for (const auto& f : access.files) {
        if (f.path == path && f.real == real) return true;
    }
    for (const auto& t : access.trees) {
        // Both forms must lie in the same tree, so a link inside the folder that resolves outside
        // it grants nothing here.
        if (visibleBelow(path, t.dir) && visibleBelow(real, t.real)) return true;
    }
    return false;
}

bool folderListable(const DocAccess& access, std::string_view path, std::string_view real) {
    // "/" is let through separately because plainAbsolute refuses it for its length.
    if (!plainAbsolute(path) && path != "/") return false;
    if (!plainAbsolute(real) && real != "/") return false;
    for (const auto& t : access.trees) {
        if (sameOrVisibleBelow(path, t.dir) && sameOrVisibleBelow(real, t.real)) return true;
    }
    return false;
}

bool docWritable(const DocAccess& access, std::string_view path, std::string_view real) {
    if (!plainAbsolute(path)) return false;
    // A save target needs no resolved path, so this comes before real is examined.
    for (const auto& target : access.saveTargets) {
        if (target == path) return true;
    }
    if (!real.empty() && !plainAbsolute(real)) return false;
    for (const auto& f : access.files) {
        if (f.path == path && (real.empty() || f.real == real)) return true;
    }
    return false;
}

bool fileGranted(const DocAccess& access, std::string_view path, std::string_view real) {
    if (!real.empty()) return docReadable(access, path, real);
    if (!plainAbsolute(path)) return false;
    for (const auto& f : access.files) {
        if (f.path == path) return true;
    }
    for (const auto& t : access.trees) {
        if (visibleBelow(path, t.dir)) return true;
    }
    return false;
}

bool folderGranted(const DocAccess& access, std::string_view path, std::string_view real) {
    if (!real.empty()) return folderListable(access, path, real);
    if (!plainAbsolute(path)) return false;
    for (const auto& t : access.trees) {
        if (sameOrVisibleBelow(path, t.dir)) return true;
    }
    return false;
}

}  // namespace fq
