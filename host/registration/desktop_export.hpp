// What the desktop reads of the registration: the desktop entry
// <dataHome>/applications/<app id>.desktop (the installed package's entry has
// the same name, so the user's one takes its place in menus instead of
// showing a second program), whose MimeType= lists the types
// of the associated extensions, and the MIME package
// <dataHome>/mime/packages/folioquill.xml defining our own types for the
// associated extensions that no shared type covers. After a change the
// desktop's caches are rebuilt by update-desktop-database and
// update-mime-database when they are installed (their own failures are not
// the registration's). Folioquill is never made a default: the user picks
// defaults in the desktop's settings (pinned_defaults.hpp keeps the export
// from taking types over).
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace fq {

// The reverse-DNS id of the desktop entry, the icon and the metainfo (the
// build's FQ_APP_ID names the installed files the same).
#define FQ_REGISTRATION_APP_ID "org.example.Folioquill"
inline constexpr const char* kAppId = FQ_REGISTRATION_APP_ID;
inline constexpr const char* kDesktopFileName = FQ_REGISTRATION_APP_ID ".desktop";
// The entry's name before the id: removed wherever ours is written or removed.
inline constexpr const char* kOldDesktopFileName = "folioquill.desktop";
inline constexpr const char* kMimePackageName = "folioquill.xml";

struct DesktopPlaces {
    std::string dataHome;  // $XDG_DATA_HOME, else ~/.local/share
    std::string exe;       // the running executable
    std::string applicationsDir() const { return dataHome + "/applications"; }
    std::string mimeDir() const { return dataHome + "/mime"; }
    std::string desktopFile() const { return applicationsDir() + "/" + kDesktopFileName; }
    std::string oldDesktopFile() const { return applicationsDir() + "/" + kOldDesktopFileName; }
    std::string mimePackage() const { return mimeDir() + "/packages/" + kMimePackageName; }
};

// The executable as one argument of Exec=, by the Desktop Entry rules:
// double-quoted, with \ " ` $ escaped inside the quotes, % doubled, then
// backslashes escaped once more as the key file's string rule asks.
// Fails with "the program's path cannot be written into a desktop entry: "
// and the path for control characters or invalid UTF-8.
Expected<std::string> execArgument(std::string_view exe);

// The entry's text for exe and the extensions (in the order given).
Expected<std::string> desktopEntryText(std::string_view exe, const std::vector<std::string>& exts);

// The MIME package defining our own types for the uncovered extensions
// among exts; "" when every one of them has a shared type.
std::string mimePackageText(const std::vector<std::string>& exts);

// Writes (exts not empty) or removes (exts empty) both files, then rebuilds
// the caches. Files are replaced whole or left as they were.
Status exportDesktop(const DesktopPlaces& places, const std::vector<std::string>& exts);

// Removes both files and rebuilds the caches; a missing file is no failure.
// Where an installed package has its own entry of that name (XDG_DATA_DIRS),
// the user's entry becomes a copy of it without MimeType=, since removing it
// would bring back the package's types.
Status removeDesktopExport(const DesktopPlaces& places);

}  // namespace fq
