#include "shell/opened_documents.hpp"

#include <climits>
#include <cstdlib>
#include <memory>

#include "core/paths.hpp"

namespace fq {
namespace {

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
    const std::string dir = dirName(*clean);
    std::string realDir = resolved(dir);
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

bool OpenedDocuments::readable(std::string_view path) const {
    const std::string real = resolved(std::string(path));
    const std::lock_guard lock(mutex_);
    return docReadable(access_, path, real);
}

}  // namespace fq
