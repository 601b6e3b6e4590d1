/*
 * Keeps the user's current default programs in place while the set of MIME types listed for us
 * changes. updatePins compares the recorded pins with the new set, takes out the lines no longer
 * needed, adds lines for newly listed types and updates the record in the store to match. The file
 * is written here, but the store is changed in memory and left to the caller to save. The returned
 * MimeappsUndo holds the old and new text, so the caller can reverse the edit if a later step
 * fails.
 */
#include "registration/pinned_defaults.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "common/file_io.hpp"
#include "common/sys.hpp"
#include "documents/save.hpp"
#include "registration/desktop_export.hpp"
#include "registration/mime_types.hpp"

namespace fq {
namespace {

// A mimeapps.list kept as a link (dotfile managers) is written through it.
std::string throughLinks(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath fails when the file does not exist yet, and the path is then used as given.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

Expected<std::optional<std::string>> readIfThere(const std::string& path) {
    struct stat st;
    // Only a missing file counts as absent, and nullopt keeps it apart from an empty one. After
    // any other stat failure the read is still tried, and its error is what gets reported.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return std::optional<std::string>();
    auto text = readSmallFile(path);
    if (!text) return fail(text.cause());
    return std::optional<std::string>(std::move(*text));
}

Status writeText(const std::string& path, const std::string& text) {
    const auto slash = path.rfind('/');
    // A bare file name and a file directly under "/" have no folder to create.
    if (slash != std::string::npos && slash > 0) {
        if (auto st = makeDirs(path.substr(0, slash)); !st) return st;
    }
    return atomicWrite(path, text);
}

}  // namespace

std::set<std::string> listedTypes(const std::set<std::string>& exts) {
    std::set<std::string> out;
    for (const auto& ext : exts) {
        // Several extensions can share a type: ".jpg" and ".jpeg" both add "image/jpeg" once. That
        // type therefore leaves the set only when neither is associated.
        for (auto& type : mimeTypesOf(ext)) out.insert(std::move(type));
    }
    return out;
}

std::vector<Pin> recordedPins(const KeyStore& store) {
    std::vector<Pin> out;
    if (const KeyValues* values = store.values(kPinnedDefaultsKey)) {
        for (const auto& [type, id] : *values) {
            // An empty name is a key's default value, not a MIME type.
            if (!type.empty()) out.push_back({type, id});
        }
    }
    return out;
}

Status MimeappsUndo::undo() const {
    if (!changed_) return {};
    auto now = readIfThere(path_);
    // A file deleted since reads as nullopt, which also differs from written_, so it is not
    // created again.
    if (!now || *now != written_) return {};  // changed since: no longer ours to put back
    if (!before_) {
        // A file that vanished between the read and this call is already in the wanted state.
        if (Status removed = sys::unlink(path_); !removed && removed.cause().code() != ENOENT) return removed;
        return {};
    }
    return atomicWrite(path_, *before_);
}

Expected<MimeappsUndo> updatePins(KeyStore& store, const std::string& mimeappsPath, const DefaultAppLookup& lookup,
                                  const std::set<std::string>& before, const std::set<std::string>& after) {
    const std::string path = throughLinks(mimeappsPath);
    auto found = readIfThere(path);
    if (!found) return fail(found.cause());
    const std::string original = found->value_or("");

    std::vector<Pin> kept, unpin;
    // A recorded pin stays as long as its type is still listed, even if it was listed before this
    // change.
    for (auto& pin : recordedPins(store)) (after.count(pin.mimeType) ? kept : unpin).push_back(std::move(pin));
    // A line the user has edited stays in the file, yet its pin still leaves the record below, so
    // it is the user's from then on.
    std::string text = removePins(original, unpin);

    std::vector<Pin> pin;
    if (lookup) {
        for (const auto& type : after) {
            if (before.count(type) || namesDefaultFor(text, type)) continue;
            bool pinned = false;
            // A recorded pin whose line is gone from the file was taken out by someone else, and
            // is not added again.
            for (const auto& k : kept) pinned = pinned || k.mimeType == type;
            if (pinned) continue;
            const std::string id = lookup(type);
            // the entry of an older release is ours too, and goes with this export
            if (!id.empty() && id != kDesktopFileName && id != kOldDesktopFileName) pin.push_back({type, id});
        }
    }
    text = addPins(text, pin);

    // The record is rebuilt as kept plus new pins. The key is deleted first so that unpinned types
    // do not linger, and stays deleted when no pin is left.
    if (!unpin.empty() || !pin.empty()) {
        KeyValues record;
        for (const auto& p : kept) record[p.mimeType] = p.desktopId;
        for (const auto& p : pin) record[p.mimeType] = p.desktopId;
        (void)store.deleteTree(kPinnedDefaultsKey);
        if (!record.empty()) {
            if (auto st = store.setValues(kPinnedDefaultsKey, record); !st) return fail(st.cause());
        }
    }
    if (text == original) return MimeappsUndo();
    if (auto st = writeText(path, text); !st) return fail(st.cause());
    // *found rather than original is passed on: nullopt tells undo to delete the file instead of
    // leaving an empty one.
    return MimeappsUndo(path, *found, text);
}

}  // namespace fq
