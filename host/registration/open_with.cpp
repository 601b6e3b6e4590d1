/*
 * Turns a list of wanted extensions into registry-style keys and values, and reads the current
 * choice back from them. applyAssociations clears the earlier name's keys, normalises the list,
 * writes the program-wide keys and then visits every row of the table of kinds, adding or dropping
 * that extension's entries. An empty choice is handed to removeAssociations instead. State lives
 * in the KeyStore passed in, and the order of the table of kinds is relied on when chosen
 * extensions are matched to rows. A failed write returns at once with the store partly changed, so
 * the caller must not save it then.
 */
#include "registration/open_with.hpp"

#include "core/kinds.hpp"

namespace fq {
namespace {

const std::string kClasses = "Software\\Classes\\";

std::string appKey(std::string_view exeKey) { return kClasses + "Applications\\" + std::string(exeKey); }

std::string progidsKey(std::string_view ext) { return kClasses + std::string(ext) + "\\OpenWithProgids"; }

std::string openWithListKey(std::string_view ext, std::string_view exeKey) {
    return kClasses + std::string(ext) + "\\OpenWithList\\" + std::string(exeKey);
}

// Handles ASCII only and ignores the locale, so the bytes of a UTF-8 character pass through
// unchanged.
std::string trimLower(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::vector<std::string> chosenExtensions(const std::vector<std::string>& given) {
    std::set<std::string> wanted;
    for (const auto& s : given) {
        const std::string ext = trimLower(s);
        // " .MD\n" becomes ".md" before the lookup, and the set merges repeats. A string that is
        // no known extension is dropped without an error.
        if (typeByExt(ext)) wanted.insert(ext);
    }
    std::vector<std::string> out;
    // Walking the table rather than the set gives table order, which the cursor in
    // applyAssociations needs.
    for (const auto& row : fileTypes()) {
        if (wanted.count(std::string(row.ext))) out.emplace_back(row.ext);
    }
    return out;
}

// The OpenWithList subkey carries the program's own name and can go as a whole. OpenWithProgids is
// shared with other programs, so just the one value is taken out of it.
void dropExt(KeyStore& store, std::string_view ext, std::string_view exeKey, std::string_view progId) {
    (void)store.deleteTree(openWithListKey(ext, exeKey));
    (void)store.deleteValue(progidsKey(ext), progId);
}

void removeOpenWith(KeyStore& store, std::string_view exeKey, std::string_view progId) {
    (void)store.deleteTree(appKey(exeKey));
    (void)store.deleteTree(kClasses + std::string(progId));
    // Goes through the whole table, not just the associated extensions, so leftovers of an
    // incomplete registration are removed too.
    for (const auto& row : fileTypes()) dropExt(store, row.ext, exeKey, progId);
}

Status removeAssociations(KeyStore& store) {
    removeOpenWith(store, kLegacyExeKey, kLegacyProgId);
    removeOpenWith(store, kExeKey, kProgId);
    (void)store.deleteTree(kCapabilitiesKey);
    (void)store.deleteValue("Software\\RegisteredApplications", kAppName);
    return {};
}

Status applyAssociations(KeyStore& store, const std::vector<std::string>& extensions, const std::string& exe) {
    removeOpenWith(store, kLegacyExeKey, kLegacyProgId);
    const std::vector<std::string> chosen = chosenExtensions(extensions);
    // Tested before exe, so that clearing the choice works even when the program's path is
    // unknown.
    if (chosen.empty()) return removeAssociations(store);
    if (exe.empty()) return fail(kNoExecutable);

    // With exe "/opt/my app/fq" the command is "/opt/my app/fq" "%1", quotes included; they keep a
    // path with spaces together as one argument.
    const std::string command = "\"" + exe + "\" \"%1\"";
    const std::string icon = "\"" + exe + "\",0";
    // Extensions chosen before and not now must leave the list.
    (void)store.deleteTree(std::string(kCapabilitiesKey) + "\\FileAssociations");

    KeyValues supported;
    // Lists what the program can open, whatever was chosen; the choice goes into associations.
    for (const auto& row : fileTypes()) supported[std::string(row.ext)] = "";
    KeyValues associations;
    for (const auto& ext : chosen) associations[ext] = kProgId;
    const std::string app = appKey(kExeKey);
    const std::string prog = kClasses + kProgId;
    const std::pair<std::string, KeyValues> rows[] = {
        {app, {{"FriendlyAppName", kAppName}}},
        {app + "\\shell\\open\\command", {{"", command}}},
        {app + "\\DefaultIcon", {{"", icon}}},
        {app + "\\SupportedTypes", supported},
        {prog, {{"", kDocTypeName}, {"FriendlyTypeName", kDocTypeName}}},
        {prog + "\\shell\\open\\command", {{"", command}}},
        {prog + "\\DefaultIcon", {{"", icon}}},
        {kCapabilitiesKey, {{"ApplicationName", kAppName}, {"ApplicationDescription", kAppDescription}}},
        {std::string(kCapabilitiesKey) + "\\FileAssociations", associations},
        {"Software\\RegisteredApplications", {{kAppName, kCapabilitiesKey}}},
    };
    // These keys are written before the per-extension entries that refer to the program by its key
    // and id.
    for (const auto& [key, values] : rows) {
        if (auto st = store.setValues(key, values); !st) return st;
    }
    // The cursor moves on a match only. With rows a, b, c and a, c chosen, a matches and next
    // becomes 1, b does not match and is dropped, and c matches. A chosen list in another order
    // would get stuck and lose entries.
    size_t next = 0;  // chosen is in table order
    for (const auto& row : fileTypes()) {
        if (next < chosen.size() && chosen[next] == row.ext) {
            ++next;
            if (auto st = store.setValues(progidsKey(row.ext), {{kProgId, ""}}); !st) return st;
            // No values are passed because the key's name alone says which program is meant.
            if (auto st = store.setValues(openWithListKey(row.ext, kExeKey), {}); !st) return st;
        } else {
            dropExt(store, row.ext, kExeKey, kProgId);
        }
    }
    return {};
}

// Looks at the application key alone, which is written for any non-empty choice and deleted with
// the registration.
bool isRegistered(const KeyStore& store) { return store.exists(appKey(kExeKey)); }

std::set<std::string> associatedExts(const KeyStore& store) {
    std::set<std::string> out;
    for (const auto& row : fileTypes()) {
        // Reads the same value that applyAssociations sets and dropExt deletes, so the result
        // follows the choice even before the store is saved.
        if (store.hasValue(progidsKey(row.ext), kProgId)) out.emplace(row.ext);
    }
    return out;
}

}  // namespace fq
