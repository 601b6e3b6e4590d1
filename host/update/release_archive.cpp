/*
 * Reads a gzip-compressed tar twice: once to check all of it, once to write it out. walk holds the
 * rules for members and serves both passes; checkReleaseArchive gives it a callback that reads and
 * drops the data, unpackRelease one that writes it to disk. Each pass opens the file anew because
 * the archive is read as a forward stream. Since the check comes first, a bad last member is found
 * before the destination folder exists.
 */
#include "update/release_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "common/scope_guard.hpp"
#include "common/sys.hpp"
#include "core/paths.hpp"

namespace fq {
namespace {

struct ReadDelete {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDelete {
    void operator()(archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReadDelete>;
using Writer = std::unique_ptr<archive, WriteDelete>;

// The text belongs to the archive and may be null. It is copied into the error here, so the
// archive may be freed afterwards.
Unexpected invalid(archive* a) {
    const char* text = archive_error_string(a);
    return fail(std::string("the release archive is not valid: ") + (text ? text : "unreadable"));
}

Expected<Reader> openArchive(const std::string& path) {
    Reader r(archive_read_new());
    if (!r) return fail("the release archive is not valid: out of memory");
    // Only gzip and tar are enabled, so libarchive does not recognise other formats and they end
    // as invalid.
    archive_read_support_filter_gzip(r.get());
    archive_read_support_format_tar(r.get());
    if (archive_read_open_filename(r.get(), path.c_str(), 1 << 16) != ARCHIVE_OK) return invalid(r.get());
    return r;
}

// Splits a member's name into its parts; empty when it is absolute, climbs,
// or holds an empty or "." part other than a trailing "/".
std::vector<std::string> safeParts(std::string_view name) {
    std::vector<std::string> parts;
    if (name.empty() || name.front() == '/') return {};
    // One leading "./" is dropped, so "./app/x" and "app/x" give the same parts.
    if (name.starts_with("./")) name.remove_prefix(2);
    while (!name.empty()) {
        const size_t slash = name.find('/');
        std::string_view part = name.substr(0, slash);
        // "app/" ends the loop after one part and is accepted, while "app//x" meets an empty part
        // and is refused.
        if (part.empty() || part == "." || part == "..") return {};
        parts.emplace_back(part);
        if (slash == std::string_view::npos) break;
        name.remove_prefix(slash + 1);
    }
    return parts;
}

// A link target, taken from the link's folder, that stays below the top folder.
bool linkStaysInside(const std::vector<std::string>& linkParts, std::string_view target) {
    if (target.empty() || target.front() == '/') return false;
    // Starts in the link's own folder. The caller has made sure of at least two parts, so this is
    // never empty. For the link app/lib/a with target "../bin/x", [app, lib] becomes [app], then
    // [app, bin, x], which is accepted; "../../x" fails at its second "..".
    std::vector<std::string> at(linkParts.begin(), linkParts.end() - 1);
    while (!target.empty()) {
        const size_t slash = target.find('/');
        std::string_view part = target.substr(0, slash);
        if (part == "..") {
            // Never above the top folder itself.
            if (at.size() <= 1) return false;
            at.pop_back();
        } else if (!part.empty() && part != ".") {
            at.emplace_back(part);
        }
        if (slash == std::string_view::npos) break;
        target.remove_prefix(slash + 1);
    }
    // The target must lie below the top folder; one that ends at the top folder itself, such as
    // "." from app/a, is refused.
    return at.size() >= 2;
}

// Walks every header; calls each(entry, parts) for members below the top folder.
template <class Each>
Status walk(archive* a, const ArchiveLimits& limits, Each each) {
    std::string top;
    uint64_t total = 0;
    uint64_t count = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int rc = archive_read_next_header(a, &entry);
        if (rc == ARCHIVE_EOF) break;
        // Warnings count as failures too, since only ARCHIVE_OK passes.
        if (rc != ARCHIVE_OK) return invalid(a);
        const char* rawName = archive_entry_pathname(entry);
        const std::string name = rawName ? rawName : "";
        const auto unsafe = [&name] { return fail("the release archive has an unsafe member: " + name); };
        if (++count > limits.maxMembers) return fail("the release archive is not valid: too many members");
        const std::vector<std::string> parts = safeParts(name);
        if (parts.empty()) return unsafe();
        // The first member fixes the top folder's name for all that follow.
        if (top.empty()) top = parts[0];
        if (parts[0] != top) return unsafe();
        const mode_t type = archive_entry_filetype(entry);
        // Tested apart from the type, because a hard link can be reported as a regular file.
        if (archive_entry_hardlink(entry)) return unsafe();
        // A folder needs no further test, and the top folder may be listed as a member of its own.
        if (type == AE_IFDIR) {
        } else if (type == AE_IFREG) {
            if (parts.size() < 2) return unsafe();
            // Adds the size the header declares, before any of the member's data is read, so an
            // archive over the limit stops before that member is written. A negative size counts
            // as 0.
            total += static_cast<uint64_t>(std::max<la_int64_t>(0, archive_entry_size(entry)));
            if (total > limits.maxBytes) return fail("the release archive is not valid: it unpacks too large");
        } else if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            if (parts.size() < 2 || !target || !linkStaysInside(parts, target)) return unsafe();
        } else {
            return unsafe();
        }
        // Called only after the member has passed every rule above; an error from it ends the
        // walk.
        TRY(each(entry, parts, type));
    }
    if (count == 0) return fail("the release archive is not valid: it is empty");
    return {};
}

}  // namespace

Status checkReleaseArchive(const std::string& path, const ArchiveLimits& limits) {
    Reader r = TRY(openArchive(path));
    // Reading each member's data to its end finds a truncated or corrupt archive.
    return walk(r.get(), limits, [&](archive_entry*, const std::vector<std::string>&, mode_t) -> Status {
        const void* buf = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int rc = archive_read_data_block(r.get(), &buf, &size, &offset);
            // Folders and links carry no data and normally end here at once.
            if (rc == ARCHIVE_EOF) return {};
            if (rc != ARCHIVE_OK) return invalid(r.get());
        }
    });
}

Status unpackRelease(const std::string& path, const std::string& dest, const std::string& program,
                     const ArchiveLimits& limits) {
    TRY(checkReleaseArchive(path, limits));
    // The guard is set up only after mkdir succeeds, so a folder that was already there is not
    // deleted when mkdir fails.
    TRY(sys::mkdir(dest, 0755));
    ScopeGuard removeDest([&dest] {
        std::error_code ec;
        std::filesystem::remove_all(dest, ec);
    });
    Reader r = TRY(openArchive(path));
    // Declared after the guard and so destroyed before it: on failure the writer is closed first,
    // then dest is removed.
    Writer w(archive_write_disk_new());
    if (!w) return fail("the release archive could not be unpacked: out of memory");
    // The check above already refused climbing members; the writer refuses
    // them again, and writing through a link. Paths are made absolute below
    // dest here, so absolute paths cannot be refused by the writer.
    archive_write_disk_set_options(w.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                ARCHIVE_EXTRACT_NO_OVERWRITE);
    const auto writeFailed = [&w]() -> Unexpected {
        const char* text = archive_error_string(w.get());
        return fail(std::string("the release archive could not be unpacked: ") + (text ? text : "write failed"));
    };
    TRY(walk(r.get(), limits, [&](archive_entry* entry, const std::vector<std::string>& parts, mode_t) -> Status {
        // Dropping the first part turns "app/bin/x" into "bin/x", written to dest/bin/x.
        if (parts.size() == 1) return {};  // the top folder is dest itself
        std::string rel;
        for (size_t i = 1; i < parts.size(); ++i) {
            if (i > 1) rel += '/';
            rel += parts[i];
        }
        archive_entry_set_pathname(entry, (dest + "/" + rel).c_str());
        // No set-user or set-group bits, nothing writable by others.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        if (archive_write_header(w.get(), entry) != ARCHIVE_OK) return writeFailed();
        const void* buf = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int rc = archive_read_data_block(r.get(), &buf, &size, &offset);
            if (rc == ARCHIVE_EOF) break;
            if (rc != ARCHIVE_OK) return invalid(r.get());
            // Passing the offset on keeps the gaps of a sparse file in place.
            if (archive_write_data_block(w.get(), buf, size, offset) != ARCHIVE_OK) return writeFailed();
        }
        if (archive_write_finish_entry(w.get()) != ARCHIVE_OK) return writeFailed();
        return {};
    }));
    // libarchive puts off folder times and permissions until the close, which can therefore still
    // fail. The deleter would close too, but drop the result.
    if (archive_write_close(w.get()) != ARCHIVE_OK) return writeFailed();
    const std::string exe = dest + "/" + program;
    // lstat does not follow links, so a symbolic link under the program's name is refused, as is a
    // file its owner may not execute.
    auto st = sys::lstat(exe);
    if (!st || !S_ISREG(st->st_mode) || !(st->st_mode & S_IXUSR)) {
        return fail("the release archive holds no program named " + program);
    }
    // From here on dest stays, and removing it is up to the caller, as startInstall does when the
    // script cannot be started.
    removeDest.dismiss();
    return {};
}

}  // namespace fq
