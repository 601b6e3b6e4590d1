/*
 * Works out the per-user folders from the environment and prepares them on disk. appFolders only
 * computes paths; settleFolders then renames older folders and creates the needed ones, in that
 * order. Environment values that are not absolute are treated as unset, so the result never
 * depends on the current folder.
 */
#include "shell/app_folders.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_io.hpp"
#include "core/paths.hpp"

namespace fq {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string tempDir() {
    std::string t = env("TMPDIR");
    return t.empty() || t[0] != '/' ? std::string("/tmp") : cleanPath(t);
}

bool exists(const std::string& path) {
    // lstat does not follow links, so a dangling link counts as existing and is not replaced by a
    // rename.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string localBase() {
    const std::string xdg = env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return cleanPath(xdg);
    const std::string home = env("HOME");
    if (!home.empty() && home[0] == '/') return cleanPath(home + "/.local/share");
    return tempDir();
}

std::string configBase() {
    const std::string xdg = env("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return cleanPath(xdg);
    const std::string home = env("HOME");
    if (!home.empty() && home[0] == '/') return cleanPath(home + "/.config");
    // With HOME unusable this can still land in XDG_DATA_HOME; both bases are then equal, and so
    // are localDir and cfgDir.
    return localBase();
}

AppFolders appFolders() {
    AppFolders f;
    f.localDir = joinPath(localBase(), "Folioquill");
    f.uiDir = f.localDir + "/ui";
    f.dataDir = f.localDir + "/data";
    f.cfgDir = joinPath(configBase(), "Folioquill");
    return f;
}

void migrateLegacy(const std::string& oldPath, const std::string& newPath) {
    if (exists(newPath) || !exists(oldPath)) return;
    (void)std::rename(oldPath.c_str(), newPath.c_str());
}

Status settleFolders(const AppFolders& folders) {
    // Must run before makeDirs: once the new folder exists, migrateLegacy does nothing and the old
    // contents would stay behind.
    migrateLegacy(joinPath(localBase(), "Leafkin"), folders.localDir);
    migrateLegacy(joinPath(configBase(), "Leafkin"), folders.cfgDir);
    for (const auto& dir : {folders.uiDir, folders.dataDir, folders.backupsDir()}) {
        // Stops at the first failure and leaves the folders made so far.
        if (auto st = makeDirs(dir); !st) return st;
    }
    return {};
}

std::vector<std::string> absExisting(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    std::string cwd;
    // If getcwd fails, cwd stays empty: relative paths are then dropped, while absolute ones are
    // still checked.
    if (char buf[PATH_MAX]; ::getcwd(buf, sizeof buf)) cwd = buf;
    for (const auto& p : paths) {
        if (p.empty()) continue;
        std::string abs;
        if (p[0] == '/') {
            abs = cleanPath(p);
        } else if (!cwd.empty()) {
            abs = cleanPath(cwd + "/" + p);
        } else {
            continue;
        }
        struct stat st;
        // stat follows links, so a dangling link is left out. Order and duplicates are kept.
        if (::stat(abs.c_str(), &st) == 0) out.push_back(abs);
    }
    return out;
}

std::string executablePath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length must come from n.
    return std::string(buf, static_cast<size_t>(n));
}

}  // namespace fq
