/*
 * Prepares an update while the program runs and leaves the folder swap to a shell script that
 * outlives it. startInstall checks the state, starts the log, compares the digest again, unpacks
 * into a sibling of the install folder, writes the script and starts it. The install folder itself
 * is moved only by the script. A failure after unpacking removes the unpacked folder, so a failed
 * attempt leaves the running copy as it was.
 */
#include "update/install.hpp"

#include <ctime>
#include <fcntl.h>
#include <filesystem>

#include "common/file_io.hpp"
#include "common/sys.hpp"
#include "core/paths.hpp"
#include "update/download.hpp"
#include "update/release_archive.hpp"
#include "update/sha256.hpp"

namespace fq {
namespace {

// Written to disk unchanged as apply.sh, so shell comments in it are part of the file. It sleeps 2
// s, then polls pid once a second and gives up after 60 more sleeps, about 62 s in all. The swap
// is two renames, dest to old and new to dest; if the second fails, old is moved back. old is
// deleted only once the new program has run for 5 s or ended with status 0.
constexpr std::string_view kApplyScript = R"SH(#!/bin/sh
# Folioquill's update step, run after the program has ended.
# Paths come only as arguments, never as part of this text.
new=$1 dest=$2 old=$3 log=$4 exe=$5 pid=$6

say() { printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$*" >>"$log"; }
start() { "$1" </dev/null >/dev/null 2>&1 & }
# An ended process stays a zombie until its parent waits for it, and kill -0
# still finds it.
alive() { kill -0 "$1" 2>/dev/null && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }

sleep 2
i=0
while alive "$pid"; do
  i=$((i + 1))
  if [ "$i" -gt 60 ]; then
    say "Folioquill did not end; nothing was replaced"
    rm -rf -- "$new"
    exit 1
  fi
  sleep 1
done

rm -rf -- "$old"
if ! mv -- "$dest" "$old" 2>>"$log"; then
  say "could not move the installed version aside; nothing was replaced"
  rm -rf -- "$new"
  start "$exe"
  exit 1
fi
if ! mv -- "$new" "$dest" 2>>"$log"; then
  say "could not move the new version into place; the previous version is back"
  mv -- "$old" "$dest" 2>>"$log"
  rm -rf -- "$new"
  start "$exe"
  exit 1
fi
say "new version in place; starting it"

# Started: still running after 5 s, or ended by itself without an error
# (it may have handed its work to another window).
"$exe" </dev/null >/dev/null 2>&1 &
child=$!
i=0
while [ "$i" -lt 5 ] && alive "$child"; do
  sleep 1
  i=$((i + 1))
done
if alive "$child"; then
  status=0
else
  wait "$child"
  status=$?
fi
if [ "$status" -ne 0 ]; then
  say "the new version ended at once (status $status); the previous version is back"
  failed="$dest.failed"
  rm -rf -- "$failed"
  if mv -- "$dest" "$failed" 2>>"$log" && mv -- "$old" "$dest" 2>>"$log"; then
    rm -rf -- "$failed"
  fi
  start "$exe"
  exit 1
fi
rm -rf -- "$old"
say "update installed"
exit 0
)SH";

// Appends one line to the log; a log that cannot be written stops nothing.
void logLine(const std::string& log, const std::string& text) {
    // Append mode lets this function and the script's own >> add to the same file, and O_NOFOLLOW
    // refuses a log path that is a symbolic link.
    auto fd = sys::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (!fd) return;
    char stamp[32] = {0};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The same local time format as the script's say, so lines from both read alike.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    (void)sys::writeAll(fd->get(), std::string(stamp) + " " + text + "\n", log);
}

void removeTree(const std::string& path) {
    // With an error code remove_all does not throw, and a missing folder is no error; other
    // failures are ignored here.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace

std::string_view applyScript() { return kApplyScript; }

// For "/opt/Folioquill" this is "/opt/.Folioquill.new". Sharing the parent folder lets the
// script's mv be a plain rename.
std::string newVersionFolder(const std::string& installDir) {
    return joinPath(dirName(installDir), "." + baseName(installDir) + ".new");
}

std::string previousVersionFolder(const std::string& installDir) {
    return joinPath(dirName(installDir), "." + baseName(installDir) + ".previous");
}

Status installAllowed(const UpdateState& s, const std::string& updateHost) {
    if (!s.ready || s.path.empty()) return fail("no update is ready");
    if (!s.installed) {
        return fail("this copy of Folioquill was not installed by the installer; get the release archive from " +
                    updateHost + " yourself");
    }
    return {};
}

Status startInstall(const InstallRequest& request) {
    const UpdateState& s = request.state;
    TRY(installAllowed(s, request.updateHost));
    // The install folder is derived from this path and later moved by the script, so a relative
    // path is refused.
    if (request.exePath.empty() || request.exePath.front() != '/') return fail("the program's own path is unknown");
    const std::string exe = cleanPath(request.exePath);
    const std::string installDir = dirName(exe);
    const std::string log = request.updatesDir + "/install.log";
    TRY(makeDirs(request.updatesDir));
    // A fresh log per install; it keeps only the last one.
    TRY(writeWholeFile(log, ""));
    logLine(log, "installing " + baseName(s.path) + " into " + installDir);

    // The file may have changed since it was verified.
    const std::string digest = TRY(fileSHA256(s.path));
    if (!sameDigest(digest, s.digest)) {
        logLine(log, "the archive no longer matches its published SHA-256");
        return fail("the downloaded installer does not match the published SHA-256; not installed");
    }
    const std::string fresh = newVersionFolder(installDir);
    removeTree(fresh);  // what an earlier attempt left
    // unpackRelease removes its own folder on failure, so only the later failures need removeTree.
    if (auto st = unpackRelease(s.path, fresh, baseName(exe)); !st) {
        logLine(log, st.error() + "; nothing was replaced");
        return st;
    }
    logLine(log, "unpacked into " + fresh);

    const std::string script = request.updatesDir + "/apply.sh";
    if (auto st = writeWholeFile(script, applyScript()); !st) {
        removeTree(fresh);
        return st;
    }
    // After the shell and the script come $1 to $6: new, dest, old, log, exe, pid. The order must
    // match the assignments at the top of kApplyScript.
    Status started = sys::spawnDetached(request.shell, {request.shell, script, fresh, installDir,
                                                        previousVersionFolder(installDir), log, exe,
                                                        std::to_string(request.pid)});
    if (!started) {
        removeTree(fresh);
        logLine(log, started.error());
        return fail(std::move(started).takeError());
    }
    // Success means only that the script is running. The caller has to end the program within the
    // script's wait, or the script deletes the unpacked folder and replaces nothing.
    logLine(log, "apply.sh started; waiting for Folioquill to end");
    return {};
}

}  // namespace fq
