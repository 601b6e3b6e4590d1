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

Expected<std::shared_ptr<PdfCache::Entry>> PdfCache::get(const std::string& path) {
    auto st = sys::stat(path);
    if (!st) return fail(kPdfNotFound + path);
    const int64_t size = st->st_size;
    const int64_t modNs = static_cast<int64_t>(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->path != path) continue;
            if ((*it)->size == size && (*it)->modNs == modNs) {
                entries_.splice(entries_.begin(), entries_, it);
                return entries_.front();
            }
            entries_.erase(it);  // the file changed: parse it again
            break;
        }
    }
    // Parsing happens outside the lock, so one slow file holds up no other.
    auto doc = PdfDocument::open(path);
    if (!doc) return fail(doc.error());
    auto entry = std::make_shared<Entry>();
    entry->path = path;
    entry->size = size;
    entry->modNs = modNs;
    entry->doc = std::move(*doc);
    std::lock_guard lock(mutex_);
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
