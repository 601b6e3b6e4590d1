#include "pdf/pdf_cache.hpp"

#include "common/sys.hpp"

namespace fq {

size_t PdfCache::openCount() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

Expected<std::vector<PdfPageSize>> PdfCache::pageSizes(const std::string& path) {
    auto entry = get(path);
    if (!entry) return fail(entry.error());
    return (*entry)->doc->pages();
}

// The entry for the file as it is now, made most recently used; a stale one
// is dropped. Called with mutex_ held.
std::shared_ptr<PdfCache::Entry> PdfCache::cached(const std::string& path, int64_t size, int64_t modNs) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->path != path) continue;
        if ((*it)->size == size && (*it)->modNs == modNs) {
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front();
        }
        entries_.erase(it);  // the file changed: parse it again
        break;
    }
    return nullptr;
}

Expected<std::shared_ptr<PdfCache::Entry>> PdfCache::get(const std::string& path) {
    auto st = sys::stat(path);
    if (!st) return fail(kPdfNotFound + path);
    const int64_t size = st->st_size;
    const int64_t modNs = static_cast<int64_t>(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec;
    std::shared_ptr<std::mutex> parse;
    {
        std::lock_guard lock(mutex_);
        if (auto hit = cached(path, size, modNs)) return hit;
        auto& slot = opening_[path];
        if (!slot) slot = std::make_shared<std::mutex>();
        parse = slot;
    }
    // One parse per file at a time, outside the cache's lock, so one slow
    // file holds up no other; whoever waited finds the result.
    std::lock_guard parsing(*parse);
    {
        std::lock_guard lock(mutex_);
        if (auto hit = cached(path, size, modNs)) return hit;
    }
    auto doc = PdfDocument::open(path);
    std::lock_guard lock(mutex_);
    if (auto it = opening_.find(path); it != opening_.end() && it->second == parse) opening_.erase(it);
    if (!doc) return fail(doc.error());
    auto entry = std::make_shared<Entry>();
    entry->path = path;
    entry->size = size;
    entry->modNs = modNs;
    entry->doc = std::move(*doc);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->path == path) {
            entries_.erase(it);
            break;
        }
    }
    entries_.push_front(entry);
    while (entries_.size() > capacity_) entries_.pop_back();
    return entry;
}

}  // namespace fq
