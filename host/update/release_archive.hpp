// The release archive (a .tar.gz with one top folder holding the program):
// checked whole before anything is written, then unpacked with libarchive.
#pragma once

#include <cstdint>
#include <string>

#include "common/expected.hpp"

namespace fq {

struct ArchiveLimits {
    uint64_t maxBytes = 2ull * 1024 * 1024 * 1024;  // unpacked, all members together
    uint64_t maxMembers = 100000;
};

// Reads the whole archive and refuses it unless every member is a regular
// file, a folder, or a symbolic link whose target stays inside the top
// folder, with a relative path below one top folder shared by all members,
// no ".." and no absolute path. A truncated or corrupt archive fails here.
// Texts: "the release archive is not valid: " + libarchive's text;
// "the release archive has an unsafe member: " + the member's name.
Status checkReleaseArchive(const std::string& archive, const ArchiveLimits& limits = {});

// Checks, then unpacks the top folder's content into dest, which must not
// exist. On any failure dest is removed again and the error answered.
// The unpacked folder must hold the regular, executable file program.
Status unpackRelease(const std::string& archive, const std::string& dest, const std::string& program,
                     const ArchiveLimits& limits = {});

}  // namespace fq
