/*
 * Writes the embedded page files below uiDir, making each one's folder first and stopping at the
 * first error, with earlier files left in place.
 */
#include "shell/page_files.hpp"

#include "common/file_io.hpp"

namespace fq {
Status extractUI(const std::string& uiDir, std::span<const PageFileData> files) {
    if (auto st = makeDirs(uiDir); !st) return st;
    for (const auto& f : files) {
        const std::string target = uiDir + "/" + f.path;
        // Always found, as target has a slash after uiDir.
        const auto slash = target.rfind('/');
        if (auto st = makeDirs(target.substr(0, slash)); !st) return st;
        if (auto st = writeWholeFile(target, f.bytes()); !st) return st;
    }
    return {};
}

}  // namespace fq
