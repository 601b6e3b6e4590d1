/*
 * Carries a registration change from the key store in memory to the files on disk. Each change
 * opens the store, notes which extensions were associated, applies the rules and passes the result
 * to commit. There the default programs are pinned first, then the store is saved while the
 * desktop files are exported, and a failure triggers the steps that put things back. The noted
 * extensions must be read before the rules run, since the pins depend on the difference between
 * old and new.
 */
#include "registration/registration.hpp"

#include <system_error>
#include <thread>

#include "core/kinds.hpp"
#include "registration/key_store.hpp"
#include "registration/open_with.hpp"

namespace fq {
namespace {

// The set is sorted by text, so the table is walked to get its order back.
std::vector<std::string> inTableOrder(const std::set<std::string>& exts) {
    std::vector<std::string> out;
    for (const auto& row : fileTypes()) {
        if (exts.count(std::string(row.ext))) out.emplace_back(row.ext);
    }
    return out;
}

// The store and the desktop files are written at once, so that their flushes
// to disk overlap; when either fails, the other is put back as it was.
Status exportAndSave(KeyStore& store, const RegistrationPlaces& places) {
    // Read before the saver starts. From then until join, this thread touches neither the store
    // nor saved, which is why no lock is needed.
    const auto exts = inTableOrder(associatedExts(store));
    Status saved;
    std::thread saver;
    try {
        // The thread constructor throws system_error when no thread can be started. Nothing has
        // been written at that point, so the fallback can begin afresh.
        saver = std::thread([&store, &saved] { saved = store.save(); });
    } catch (const std::system_error&) {
        // no thread to spare: one after the other
        if (auto st = exportDesktop(places.desktop(), exts); !st) return st;
        // Reached only after a successful export, so a failed export leaves the store unsaved.
        return store.save();
    }
    const Status exported = exportDesktop(places.desktop(), exts);
    // Must come before saved is read, and before the return: destroying a thread that is still
    // joinable ends the program.
    saver.join();
    if (!saved) {
        if (exported) {
            // The store in memory already holds the new choice, so the earlier one is read again
            // from the configuration folder and exported.
            const KeyStore before = KeyStore::open(places.cfgDir);
            (void)exportDesktop(places.desktop(), inTableOrder(associatedExts(before)));
        }
        // When both writes fail, the error of the save is the one reported.
        return saved;
    }
    if (!exported) (void)store.restore();
    return exported;
}

// Pins go in before the export, which would otherwise take their types over.
Status commit(KeyStore& store, const RegistrationPlaces& places, const std::set<std::string>& before) {
    MimeappsUndo undo;
    // Without a configuration home, undo stays default-built, and calling it later does nothing.
    if (!places.configHome.empty()) {
        auto pinned = updatePins(store, places.mimeappsList(), places.defaultApp, listedTypes(before),
                                 listedTypes(associatedExts(store)));
        if (!pinned) return fail(pinned.cause());
        undo = std::move(*pinned);
    }
    Status done = exportAndSave(store, places);
    // The result of undo is dropped so that the caller gets the error that caused it.
    if (!done) (void)undo.undo();
    return done;
}

}  // namespace

Status applyRegistration(const RegistrationPlaces& places, const std::vector<std::string>& extensions) {
    KeyStore store = KeyStore::open(places.cfgDir);
    const auto before = associatedExts(store);
    // A failure here, such as an unknown executable path, returns before any file is written; the
    // changed store is simply discarded.
    if (auto st = applyAssociations(store, extensions, places.exe); !st) return st;
    return commit(store, places, before);
}

Status removeRegistration(const RegistrationPlaces& places) {
    KeyStore store = KeyStore::open(places.cfgDir);
    // Once the associations are removed this set could no longer be found, and the pins of those
    // types would not be told apart from new ones.
    const auto before = associatedExts(store);
    (void)removeAssociations(store);
    return commit(store, places, before);
}

// Opens the store for reading only; nothing is saved or exported.
RegistrationState registrationState(const std::string& cfgDir) {
    const KeyStore store = KeyStore::open(cfgDir);
    return {associatedExts(store), isRegistered(store)};
}

std::string associateMessage(size_t n) {
    if (n == 0) return "Folioquill is no longer listed under \"Open with\" for any file type.";
    if (n == 1) return "Folioquill is now listed under \"Open with\" for 1 file type.";
    return "Folioquill is now listed under \"Open with\" for " + std::to_string(n) + " file types.";
}

std::optional<Expected<std::string>> runRegistrationSwitch(bool registerTypes, bool unregisterTypes,
                                                           const RegistrationPlaces& places) {
    if (registerTypes) {
        // Passing every extension of the table leaves applyAssociations nothing to drop, so an
        // earlier, narrower choice is replaced by the full one.
        std::vector<std::string> all;
        for (const auto& row : fileTypes()) all.emplace_back(row.ext);
        if (auto st = applyRegistration(places, all); !st) return Expected<std::string>(fail(st.error()));
        return Expected<std::string>(std::string(kRegisteredMessage));
    }
    if (unregisterTypes) {
        if (auto st = removeRegistration(places); !st) return Expected<std::string>(fail(st.error()));
        return Expected<std::string>(std::string(kUnregisteredMessage));
    }
    // The empty optional means that no switch was given, which the caller can tell apart from a
    // switch that failed.
    return std::nullopt;
}

}  // namespace fq
