// The "Open with" registration as keys and values of the key store. The
// rules only change the store in memory; the caller saves it and exports
// the result to the desktop (registration.hpp).
//
// Layout, in the order it is written (all values strings):
//   Software\Classes\Applications\folioquill.exe         FriendlyAppName = Folioquill
//     \shell\open\command                                 "" = the command
//     \DefaultIcon                                        "" = the icon
//     \SupportedTypes                                     every extension of the table = ""
//   Software\Classes\Folioquill.Document                  "" and FriendlyTypeName = Folioquill document
//     \shell\open\command, \DefaultIcon                   as above
//   Software\Folioquill\Capabilities                      ApplicationName, ApplicationDescription
//     \FileAssociations                                   each chosen extension = Folioquill.Document
//   Software\RegisteredApplications                       Folioquill = Software\Folioquill\Capabilities
//   Software\Classes\{ext}\OpenWithProgids                Folioquill.Document = "" (chosen extensions)
//   Software\Classes\{ext}\OpenWithList\folioquill.exe    the key alone (chosen extensions)
// The command is the executable in double quotes, a space and "%1" in double
// quotes; the icon is the executable in double quotes followed by ",0".
// Nothing that belongs to another program is ever removed, even keys that
// are left empty.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"
#include "registration/key_store.hpp"

namespace fq {

inline constexpr const char* kProgId = "Folioquill.Document";
inline constexpr const char* kExeKey = "folioquill.exe";
inline constexpr const char* kAppName = "Folioquill";
inline constexpr const char* kDocTypeName = "Folioquill document";
inline constexpr const char* kAppDescription =
    "Opens Markdown, PDF, text, Word, images, fonts, audio and video in tabs; edits Markdown and text.";
inline constexpr const char* kCapabilitiesKey = "Software\\Folioquill\\Capabilities";
inline constexpr const char* kLegacyProgId = "Leafkin.Document";
inline constexpr const char* kLegacyExeKey = "leafkin.exe";

// The error when the running executable's path is unknown.
inline constexpr const char* kNoExecutable = "could not find the path of the running program";

// The extensions of the table that the strings name: trimmed, lower-cased,
// duplicates merged, anything else dropped; in table order.
std::vector<std::string> chosenExtensions(const std::vector<std::string>& given);

// Registers exe for the chosen extensions and unregisters it for every other
// extension of the table; nothing chosen removes the whole registration. The
// earlier name's registration is removed first in every case. exe "" fails
// with kNoExecutable.
Status applyAssociations(KeyStore& store, const std::vector<std::string>& extensions, const std::string& exe);

// Removes the whole registration, the earlier name's included. Always succeeds.
Status removeAssociations(KeyStore& store);

// Removes one program's registration under the given names; failures ignored.
void removeOpenWith(KeyStore& store, std::string_view exeKey, std::string_view progId);

// Removes one extension's "Open with" entries for one program; failures ignored.
void dropExt(KeyStore& store, std::string_view ext, std::string_view exeKey, std::string_view progId);

bool isRegistered(const KeyStore& store);

// The extensions of the table whose OpenWithProgids holds Folioquill.Document.
std::set<std::string> associatedExts(const KeyStore& store);

}  // namespace fq
