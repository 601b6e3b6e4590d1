// Confinement of a worker that parses untrusted document bytes. Once
// confined, the process keeps what it already holds (its descriptors, its
// memory) but cannot gain privileges, open a network connection, run a
// program, trace another process, signal anyone but itself, or open any
// file for writing; with Landlock it cannot open any file outside the
// read-only system folders it was given (shared libraries, decoder modules,
// fonts). Refused calls fail with EPERM rather than killing the worker, so a
// library that merely probes (a font cache it cannot write) keeps working.
#pragma once

#include <string>
#include <vector>

#include "common/expected.hpp"

namespace fq::sandbox {

struct ConfineOptions {
    // Folders the worker may read and map below; everything else is hidden.
    std::vector<std::string> readOnly = {"/usr", "/lib", "/lib64", "/etc/fonts", "/etc/ld.so.cache",
                                         "/var/cache/fontconfig"};
    unsigned long long addressSpaceBytes = 4ull << 30;
};

// What confine could put in place. Landlock needs Linux 5.13 and may be
// turned off in the kernel; the other layers still hold without it.
struct Confinement {
    bool landlock = false;
    std::string landlockMissing;  // why, when landlock is false
};

// Irreversible, for the whole process (call it before any thread starts, so
// every thread inherits the filter). Errors name the step that failed; the
// caller must then not read a byte of the document.
Expected<Confinement> confine(const ConfineOptions& options = {});

// Gives the next piece of work cpuSeconds of processor time on top of what
// the process has used: past it the kernel ends the process.
Status limitNextCpu(unsigned cpuSeconds);

}  // namespace fq::sandbox
