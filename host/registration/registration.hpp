// The registration as the program uses it: the key store read from the
// configuration folder, the rules applied in memory, then the store and the
// desktop export written together, after the defaults the export would take
// over are pinned (pinned_defaults.hpp). When a write fails, the others are
// put back, so a failure leaves registry.json, mimeapps.list and the desktop
// files as they were.
#pragma once

#include <set>
#include <optional>
#include <string>
#include <vector>

#include "common/expected.hpp"
#include "registration/desktop_export.hpp"
#include "registration/pinned_defaults.hpp"

namespace fq {

struct RegistrationPlaces {
    std::string cfgDir;    // holds registry.json
    std::string dataHome;  // the desktop export goes below it
    std::string exe;       // the running executable; "" when unknown
    std::string configHome{};       // holds mimeapps.list; "" pins nothing
    DefaultAppLookup defaultApp{};  // null pins nothing
    DesktopPlaces desktop() const { return {dataHome, exe}; }
    std::string mimeappsList() const { return configHome + "/mimeapps.list"; }
};

inline constexpr const char* kRegisteredMessage =
    "Folioquill is now listed under \"Open with\" for every file type it can show.\n\n"
    "To choose the types, or to make Folioquill the default for a type, open File types inside the app "
    "(folioquill -associate).";
inline constexpr const char* kUnregisteredMessage = "Folioquill was removed from the \"Open with\" list.";

// Registers for the given extensions (see applyAssociations) and exports.
Status applyRegistration(const RegistrationPlaces& places, const std::vector<std::string>& extensions);

// Removes the whole registration and its export. Fails only when a file
// could not be written or removed.
Status removeRegistration(const RegistrationPlaces& places);

struct RegistrationState {
    std::set<std::string> associated;  // extensions listed for Folioquill, dot included
    bool registered = false;
};

RegistrationState registrationState(const std::string& cfgDir);

// lkAssociate's message for n strings as sent.
std::string associateMessage(size_t n);

// The one-shot switches: -register (every extension of the table; it wins
// over -unregister) or -unregister. nullopt when neither was given;
// otherwise the message to show, or the error for the fatal message.
std::optional<Expected<std::string>> runRegistrationSwitch(bool registerTypes, bool unregisterTypes,
                                                           const RegistrationPlaces& places);

}  // namespace fq
