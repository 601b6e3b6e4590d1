// Installing a verified release over an installed copy: the archive is
// checked and unpacked beside the install folder while the program still
// runs, then apply.sh (started detached) swaps the folders once the program
// has ended, starts the new version, and puts the old one back if the new
// one does not start. Every step is logged to install.log in the updates
// folder.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "common/expected.hpp"
#include "update/release.hpp"

namespace fq {

struct InstallRequest {
    UpdateState state;       // a copy of the shared state
    std::string exePath;     // the running program
    std::string updatesDir;
    std::string updateHost;  // named in the not-installed text
    pid_t pid = 0;           // the running program, which apply.sh waits for
    std::string shell = "/bin/sh";
};

// The script's fixed text: every path reaches it only as an argument
// ("$1" new folder, "$2" install folder, "$3" folder for the previous
// version, "$4" log, "$5" program, "$6" process id to wait for).
std::string_view applyScript();

// The folders beside the install folder: the unpacked new version and the
// previous version kept until the new one has started.
std::string newVersionFolder(const std::string& installDir);
std::string previousVersionFolder(const std::string& installDir);

// The two checks of the state alone: "no update is ready", then the
// not-installed text below.
Status installAllowed(const UpdateState& state, const std::string& updateHost);

// Texts: "no update is ready"; "this copy of Folioquill was not installed by
// the installer; get the release archive from " + host + " yourself"; the
// digest text when the archive changed since it was verified; the archive's
// and the system's texts. On failure nothing is started, the install folder
// is untouched and the unpacked folder is gone; the program keeps running.
// On success apply.sh runs and the caller ends the program.
Status startInstall(const InstallRequest& request);

}  // namespace fq
