// Opening the desktop's own settings for default applications, where the
// user makes Folioquill the default for a type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace fq {

inline constexpr const char* kNoDefaultAppsSettings = "no default-apps settings found on this desktop";

// The settings programs to try, best first: those of the desktops named in
// currentDesktop (XDG_CURRENT_DESKTOP, names separated by ":"), then the
// others. Each is a command line whose first word is looked up on PATH.
std::vector<std::vector<std::string>> defaultAppsCommands(std::string_view currentDesktop);

// Starts the first installed one of defaultAppsCommands(XDG_CURRENT_DESKTOP)
// without waiting for it; kNoDefaultAppsSettings when none is installed.
Status openDefaultApps();

}  // namespace fq
