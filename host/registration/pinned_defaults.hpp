// Listing Folioquill for a type never changes which program opens it. Our
// entry in $XDG_DATA_HOME/applications outranks the system's entries, so
// where a type's default was only implicit, listing it would make Folioquill
// the default. Before a type is listed, the program that opens it now is
// pinned in $XDG_CONFIG_HOME/mimeapps.list; what was pinned is kept in the key
// store, and those lines go again when the type is no longer listed, unless
// the user changed them since. A type the user's own file already names is
// left alone.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/expected.hpp"
#include "registration/key_store.hpp"
#include "registration/mimeapps_list.hpp"

namespace fq {

inline constexpr const char* kPinnedDefaultsKey = "Software\\Folioquill\\PinnedDefaults";

// The desktop id of the program that opens mimeType today, "" for none.
using DefaultAppLookup = std::function<std::string(const std::string& mimeType)>;

// The MIME types that the desktop entry lists for exts.
std::set<std::string> listedTypes(const std::set<std::string>& exts);

// The pins recorded in the store.
std::vector<Pin> recordedPins(const KeyStore& store);

// mimeapps.list as it was before an update, to put back after a later failure.
class MimeappsUndo {
public:
    MimeappsUndo() = default;
    MimeappsUndo(std::string path, std::optional<std::string> before, std::string written)
        : path_(std::move(path)), before_(std::move(before)), written_(std::move(written)), changed_(true) {}
    // Puts the file back, if it still holds what the update wrote.
    Status undo() const;

private:
    std::string path_;
    std::optional<std::string> before_;  // nullopt: there was no file
    std::string written_;
    bool changed_ = false;
};

// For a change of the listed types from before to after: pins the default of
// each newly listed type and unpins each type no longer listed, in
// mimeappsPath and (in memory) in the store. Errors: reading or writing the file.
Expected<MimeappsUndo> updatePins(KeyStore& store, const std::string& mimeappsPath, const DefaultAppLookup& lookup,
                                  const std::set<std::string>& before, const std::set<std::string>& after);

}  // namespace fq
