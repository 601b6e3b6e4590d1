// Whether this copy runs from where an installation puts it, so that it may
// replace itself.
#pragma once

#include <optional>
#include <string>

namespace fq {

// True when the executable's folder, cleaned, equals installFolder (cleaned)
// when one is recorded, or <localBase>/Programs/Folioquill. An empty exePath
// (unknown) is never installed.
bool installedCopy(const std::string& exePath, const std::optional<std::string>& installFolder,
                   const std::string& localBase);

// The string value "InstallFolder" of the key "Software\Folioquill" in the
// per-user key store (registry.json in the configuration folder); nothing
// when the file, the key or the value is missing or unreadable.
std::optional<std::string> recordedInstallFolder(const std::string& keyStorePath);

}  // namespace fq
