// The PDFs open for showing, shared by the page-picture server and the host
// functions: a document is parsed once and reused while its file stays the
// same (size and modification time); the least recently used one goes when
// more than the capacity are open. Callable from any thread: callers asking
// for a file another is parsing wait for that parse (at start the loads ahead,
// the first page's drawing and the window may all ask at once).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/expected.hpp"
#include "pdf/pdf_document.hpp"

namespace fq {

class PdfCache {
public:
    explicit PdfCache(size_t capacity = 4) : capacity_(capacity) {}
    PdfCache(const PdfCache&) = delete;
    PdfCache& operator=(const PdfCache&) = delete;

    // Runs use with the document at path, opened now or before; one use of a
    // document at a time. Failures to open are answered, never kept.
    template <class T>
    Expected<T> with(const std::string& path, const std::function<Expected<T>(const PdfDocument&)>& use) {
        auto entry = get(path);
        if (!entry) return fail(entry.error());
        std::lock_guard lock((*entry)->busy);
        return use(*(*entry)->doc);
    }

    // The page sizes of the document at path, opened now or before; no wait
    // for a use under way (the sizes are fixed once it is open).
    Expected<std::vector<PdfPageSize>> pageSizes(const std::string& path);

    size_t openCount();

private:
    struct Entry {
        std::string path;
        int64_t size = 0;
        int64_t modNs = 0;
        std::mutex busy;
        std::unique_ptr<PdfDocument> doc;
    };
    Expected<std::shared_ptr<Entry>> get(const std::string& path);

    std::shared_ptr<Entry> cached(const std::string& path, int64_t size, int64_t modNs);

    size_t capacity_;
    std::mutex mutex_;
    std::list<std::shared_ptr<Entry>> entries_;  // most recently used first
    std::map<std::string, std::shared_ptr<std::mutex>> opening_;  // a parse under way, by path
};

}  // namespace fq
