// The per-user key store: keys holding named string values, kept in
// registry.json in the configuration folder. Key paths use "\" between
// their parts; key and value names compare without regard to ASCII case.
// An operation changes the store in memory; save() writes it whole.
//
// File form: {"<key path>": {"<value name>": "<data>", ...}, ...}; "" names a
// key's unnamed value. A file that is not of this form counts as damaged:
// it reads as an empty store, and the next save keeps a copy of it beside
// the new file ("registry.json.damaged") before replacing it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace fq {

struct NoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using KeyValues = std::map<std::string, std::string, NoCase>;

inline constexpr const char* kKeyStoreFile = "registry.json";

class KeyStore {
public:
    // An empty store that saves nowhere (tests of the rules).
    KeyStore() = default;

    // Reads folder/registry.json; a missing or damaged file gives an empty store.
    static KeyStore open(const std::string& folder);

    bool damaged() const { return damaged_; }
    bool exists(std::string_view key) const;
    bool hasValue(std::string_view key, std::string_view name) const;
    // The values of a key; nullptr when the key is missing.
    const KeyValues* values(std::string_view key) const;
    // Every key path, in store order.
    std::vector<std::string> keys() const;

    // Creates the key and its missing parents, then sets the values.
    // Fails with "invalid key path: " and the path for "", a leading or
    // trailing "\" or an empty part.
    Status setValues(std::string_view key, const KeyValues& values);
    // Deletes the key and everything below it; "key not found: " and the path.
    Status deleteTree(std::string_view key);
    // "value not found: " with the key path, "\" and the name.
    Status deleteValue(std::string_view key, std::string_view name);

    // The file's text, keys in store order.
    std::string text() const;
    // Writes the whole store through atomicWrite (a damaged file is copied aside first).
    Status save();
    // Puts the file back as open() found it (removed when there was none).
    Status restore() const;

private:
    std::string folder_;
    bool damaged_ = false;
    std::optional<std::string> found_;  // the file's bytes at open()
    std::map<std::string, KeyValues, NoCase> keys_;
};

}  // namespace fq
