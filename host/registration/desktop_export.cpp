/*
 * Builds the desktop entry and the MIME package as text, then brings the files on disk in line
 * with them. Both exporting and removing go through small helpers that answer whether a file
 * really changed, and those answers decide which desktop cache is rebuilt at the end. Exporting an
 * empty list of extensions is the same as removing. A failed file step returns at once, before the
 * cache tools run.
 */
#include "registration/desktop_export.hpp"

#include "common/ascii.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "common/file_io.hpp"
#include "common/sys.hpp"
#include "common/utf8.hpp"
#include "core/kinds.hpp"
#include "documents/save.hpp"
#include "registration/mime_types.hpp"
#include "registration/open_with.hpp"
#include "registration/run_tool.hpp"

namespace fq {
namespace {

constexpr int kToolTimeoutMs = 30000;

// The shared type our own type refines, so the programs that open the
// parent keep appearing for these files.
std::string_view parentType(std::string_view ext) {
    // The two extensions are tested before the kind, so they get an image parent whatever kind the
    // type table gives them. An extension the table does not know has an empty kind and gets no
    // parent.
    const FileType* t = typeByExt(ext);
    const std::string_view kind = t ? t->kind : std::string_view();
    if (ext == ".apng") return "image/png";
    if (ext == ".jfif") return "image/jpeg";
    if (kind == "md") return "text/markdown";
    if (kind == "text" || kind == "html") return "text/plain";
    return {};
}

// Removes path; a missing file counts as removed. true when it was there.
Expected<bool> removeFile(const std::string& path) {
    Status removed = sys::unlink(path);
    if (removed) return true;
    if (removed.cause().code() == ENOENT) return false;
    return fail(std::move(removed).takeError());
}

// Writes bytes unless path holds them already; true when it wrote.
Expected<bool> writeIfChanged(const std::string& path, const std::string& bytes) {
    // A file that cannot be opened, or breaks off while being read, counts as different and is
    // written again.
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream buf;
        buf << in.rdbuf();
        if (!in.bad() && buf.str() == bytes) return false;
    }
    if (auto st = atomicWrite(path, bytes); !st) return fail(st.error());
    return true;
}

// The installed package's own entry under the same name, from the first
// folder of XDG_DATA_DIRS that has one; "" when none does.
std::string installedEntry() {
    // An unset or empty variable stands for the two standard folders. Empty and relative parts of
    // the list are passed over.
    const char* env = std::getenv("XDG_DATA_DIRS");
    const std::string_view dirs = env && *env ? env : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) end = dirs.size();
        const std::string dir(dirs.substr(start, end - start));
        start = end + 1;
        if (dir.empty() || dir.front() != '/') continue;
        std::ifstream in(dir + "/applications/" + kDesktopFileName, std::ios::binary);
        if (!in) continue;
        std::stringstream buf;
        buf << in.rdbuf();
        return buf.str();
    }
    return {};
}

// The entry without its MimeType= lines: the program stays in the menus but
// offers itself for no type.
std::string withoutMimeTypes(const std::string& entry) {
    std::string out;
    size_t at = 0;
    while (at < entry.size()) {
        size_t end = entry.find('\n', at);
        end = end == std::string::npos ? entry.size() : end + 1;
        // The line includes its newline, so the kept lines join up unchanged, and a last line
        // without one is copied as it stands. The second prefix catches an entry with a space
        // before the equals sign.
        const std::string_view line(entry.data() + at, end - at);
        if (line.rfind("MimeType=", 0) != 0 && line.rfind("MimeType ", 0) != 0) out += line;
        at = end;
    }
    return out;
}

// The two caches are independent: each is rebuilt just when its own files changed and its tool is
// found. The tools' results are dropped, so they cannot fail the export.
void rebuildCaches(const DesktopPlaces& places, bool entryChanged, bool mimeChanged) {
    if (const auto tool = findProgram("update-desktop-database"); entryChanged && !tool.empty()) {
        (void)runAndWait({tool, "-q", places.applicationsDir()}, kToolTimeoutMs);
    }
    if (!mimeChanged) return;
    if (const auto tool = findProgram("update-mime-database"); !tool.empty()) {
        (void)runAndWait({tool, places.mimeDir()}, kToolTimeoutMs);
    }
}

}  // namespace

// Works in two passes, because a reader of the entry undoes the string escapes first and the Exec=
// quoting second. For /opt/a$b the first pass gives "/opt/a\$b" and the second "/opt/a\\$b". A
// percent sign is doubled, since a single one would start a field code such as %F.
Expected<std::string> execArgument(std::string_view exe) {
    bool bad = !isValidUtf8(exe) || exe.empty();
    for (unsigned char c : exe) bad = bad || c < 0x20 || c == 0x7f;
    if (bad) return fail("the program's path cannot be written into a desktop entry: " + toValidUtf8(exe));
    std::string quoted = "\"";
    for (char c : exe) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    // This pass must come after the quoting, as it also has to double the backslashes added there.
    // One backslash in the path thus ends up as four.
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

Expected<std::string> desktopEntryText(std::string_view exe, const std::vector<std::string>& exts) {
    auto arg = execArgument(exe);
    if (!arg) return fail(arg.error());
    std::string mime;
    // Extensions can share a type; the set keeps the first mention, so the list follows the order
    // of exts without repeats.
    std::set<std::string> seen;
    for (const auto& ext : exts) {
        for (const auto& type : mimeTypesOf(ext)) {
            if (seen.insert(type).second) mime += type + ";";
        }
    }
    return std::string("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=") +
           kAppName +
           "\n"
           "GenericName=Document Viewer\n"
           "Comment=" +
           kAppDescription +
           "\n"
           "Exec=" +
           *arg +
           " %F\n"
           "Icon=" + std::string(kAppId) + "\n"
           "Terminal=false\n"
           "NoDisplay=false\n"
           "StartupWMClass=folioquill\n"
           "Categories=Office;Viewer;\n"
           "MimeType=" +
           mime + "\n";
}

std::string mimePackageText(const std::vector<std::string>& exts) {
    std::string body;
    std::set<std::string> seen;
    for (const auto& ext : exts) {
        // An extension with a shared type is left out, since its files already have a type the
        // desktop knows. The set drops an extension that is listed twice, which would otherwise
        // define its type twice.
        if (!sharedMimeTypes(ext).empty() || !seen.insert(ext).second) continue;
        const FileType* t = typeByExt(ext);
        body += "  <mime-type type=\"" + escapeMarkup(ownMimeType(ext)) + "\">\n";
        // An extension without a table entry is described by the extension itself.
        body += "    <comment>" + escapeMarkup(t ? t->label : ext) + "</comment>\n";
        if (const auto parent = parentType(ext); !parent.empty()) {
            body += "    <sub-class-of type=\"" + std::string(parent) + "\"/>\n";
        }
        body += "    <glob pattern=\"*" + escapeMarkup(ext) + "\"/>\n";
        body += "  </mime-type>\n";
    }
    if (body.empty()) return {};
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
           body + "</mime-info>\n";
}

Status exportDesktop(const DesktopPlaces& places, const std::vector<std::string>& exts) {
    if (exts.empty()) return removeDesktopExport(places);
    // Both texts are made before a file is touched, so a program path that cannot be written into
    // an entry fails with the disk unchanged.
    auto entry = desktopEntryText(places.exe, exts);
    if (!entry) return fail(entry.error());
    const std::string package = mimePackageText(exts);

    // The types first: an entry must not name a type the desktop cannot know.
    // Files already as wanted are left alone, and so are their caches.
    bool mimeChanged = false;
    // No own types are needed now, but a package from an earlier export may still define some, so
    // it has to go.
    if (package.empty()) {
        auto removed = removeFile(places.mimePackage());
        if (!removed) return fail(removed.error());
        mimeChanged = *removed;
    } else {
        if (auto st = makeDirs(places.mimeDir() + "/packages"); !st) return st;
        auto written = writeIfChanged(places.mimePackage(), package);
        if (!written) return fail(written.error());
        mimeChanged = *written;
    }
    if (auto st = makeDirs(places.applicationsDir()); !st) return st;
    auto written = writeIfChanged(places.desktopFile(), *entry);
    if (!written) return fail(written.error());
    auto old = removeFile(places.oldDesktopFile());
    if (!old) return fail(old.error());
    // Removing the old entry counts as an entry change too, because the desktop's cache may still
    // list its types.
    rebuildCaches(places, *written || *old, mimeChanged);
    return {};
}

Status removeDesktopExport(const DesktopPlaces& places) {
    // An installed package's entry would list the program again once ours is
    // gone, so ours stays as a copy of it that names no type.
    const std::string installed = installedEntry();
    // Holds whether the user's entry changed, by removal or by rewriting; both call for a rebuild
    // of the entry cache.
    Expected<bool> entry = false;
    if (installed.empty()) {
        entry = removeFile(places.desktopFile());
    } else if (auto st = makeDirs(places.applicationsDir()); !st) {
        return st;
    } else {
        entry = writeIfChanged(places.desktopFile(), withoutMimeTypes(installed));
    }
    if (!entry) return fail(entry.error());
    auto old = removeFile(places.oldDesktopFile());
    if (!old) return fail(old.error());
    auto package = removeFile(places.mimePackage());
    if (!package) return fail(package.error());
    rebuildCaches(places, *entry || *old, *package);
    return {};
}

}  // namespace fq
