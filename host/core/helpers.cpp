/*
 * Finds a helper program by testing an ordered list of places built from the running program's own
 * path.
 */
#include "core/helpers.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "core/paths.hpp"

namespace fq {

std::vector<std::string> helperCandidates(std::string_view exe, std::string_view name) {
    // For exe "/usr/bin/app" and name "x" the list is "/usr/libexec/folioquill/x", then
    // "/usr/bin/x"; the first needs cleanPath to resolve its "..".
    const std::string dir = dirName(cleanPath(exe));
    return {cleanPath(joinPath(dir, std::string("../libexec/") + kPackageName + "/" + std::string(name))),
            joinPath(dir, name)};
}

bool isRunnableFile(const std::string& path) {
    struct stat st{};
    // stat follows links, so a link to a runnable regular file counts.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string helperPath(std::string_view exe, std::string_view name,
                       const std::function<bool(const std::string&)>& isProgram) {
    const auto candidates = helperCandidates(exe, name);
    for (const auto& path : candidates) {
        if (isProgram(path)) return path;
    }
    // The list is never empty, so front() is valid.
    return candidates.front();
}

std::string missingHelperText(std::string_view name) {
    return "the helper program " + std::string(name) + " is missing; reinstall the package " + kPackageName;
}

}  // namespace fq
