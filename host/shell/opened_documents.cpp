/*
 * Keeps what the user opened or chose to save, and answers whether a path falls under it. The add
 * functions clean a path and append it under mutex_ unless it is there already; the may functions
 * clean the page's path and pass it through check to a rule. Entries for files and trees pair the
 * path as named with its target after symbolic links, so a rule has both to judge by.
 */
#include "shell/opened_documents.hpp"

#include <climits>
#include <cstdlib>
#include <memory>

#include "common/sys.hpp"
#include "core/paths.hpp"

namespace fq {
namespace {

// Follows symbolic links; the result is empty when the path cannot be resolved. realpath allocates
// the buffer, so free has to release it.
std::string resolved(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool same(const OpenedFile& a, const OpenedFile& b) { return a.path == b.path && a.real == b.real; }
bool same(const OpenedTree& a, const OpenedTree& b) { return a.dir == b.dir && a.real == b.real; }

template <class T>
void addOnce(std::vector<T>& list, T item) {
    for (const auto& have : list) {
        if (same(have, item)) return;
    }
    list.push_back(std::move(item));
}

}  // namespace

void OpenedDocuments::addDocument(const std::string& path) {
    auto clean = cleanAbs(path);
    if (!clean) return;
    std::string real = resolved(*clean);
    if (real.empty()) return;
    // The folder of the name, not of the link's target: /home/a/x.md pointing to /data/x.md opens
    // the tree /home/a.
    const std::string dir = dirName(*clean);
    std::string realDir = resolved(dir);
    // Locked only after the file system calls, so a slow disk does not hold up checks on other
    // threads.
    const std::lock_guard lock(mutex_);
    addOnce(access_.files, OpenedFile{*clean, std::move(real)});
    if (!realDir.empty()) addOnce(access_.trees, OpenedTree{dir, std::move(realDir)});
}

void OpenedDocuments::addFolder(const std::string& path) {
    auto clean = cleanAbs(path);
    if (!clean) return;
    std::string real = resolved(*clean);
    if (real.empty()) return;
    const std::lock_guard lock(mutex_);
    addOnce(access_.trees, OpenedTree{*clean, std::move(real)});
}

void OpenedDocuments::addPath(const std::string& path) {
    auto st = sys::stat(path);
    if (!st) return;
    if (S_ISDIR(st->st_mode)) {
        addFolder(path);
    } else {
        addDocument(path);
    }
}

void OpenedDocuments::addSaveTarget(const std::string& path) {
    // Cleaned but not resolved, since the file to be written may not exist yet.
    auto clean = cleanAbs(path);
    if (!clean) return;
    const std::lock_guard lock(mutex_);
    for (const auto& have : access_.saveTargets) {
        if (have == *clean) return;
    }
    access_.saveTargets.push_back(std::move(*clean));
}

// Resolves the path anew on each call, so a link is judged by its present target; real is empty
// when nothing is there. mutex_ is held while the rule runs, so a rule must not call back into
// this object.
template <class Rule>
bool OpenedDocuments::check(std::string_view path, Rule rule) const {
    const std::string real = resolved(std::string(path));
    const std::lock_guard lock(mutex_);
    return rule(access_, path, real);
}

bool OpenedDocuments::readable(std::string_view path) const { return check(path, docReadable); }

namespace {

// The page's path cleaned, then judged as cleaned: what the functions use.
template <class Check>
Status judged(std::string_view path, const char* refusal, Check check) {
    auto clean = cleanAbs(path);
    if (!clean) return fail(clean.error());
    if (!check(std::string_view(*clean))) return fail(refusal);
    return {};
}

}  // namespace

Status OpenedDocuments::mayRead(std::string_view path) const {
    return judged(path, kNotOpened, [this](std::string_view p) { return check(p, fileGranted); });
}

Status OpenedDocuments::mayList(std::string_view path) const {
    return judged(path, kFolderNotOpened, [this](std::string_view p) { return check(p, folderGranted); });
}

Status OpenedDocuments::mayReach(std::string_view path) const {
    return judged(path, kNotOpened,
                  [this](std::string_view p) { return check(p, fileGranted) || check(p, folderGranted); });
}

Status OpenedDocuments::mayWrite(std::string_view path) const {
    return judged(path, kNotWritable, [this](std::string_view p) { return check(p, docWritable); });
}

}  // namespace fq
