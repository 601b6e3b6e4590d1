/*
 * Answers questions about PDF files by sending them to helper processes and remembering, for a few
 * files, an open descriptor, a document number and the page sizes. Every question first goes
 * through get, which checks the file's size and modification time and either finds a current entry
 * or opens the file anew. Page sizes then come straight from the entry, while pictures and text
 * are asked of a helper by document number, with the descriptor sent along if the helper lacks the
 * document. The mutex guards the list of entries and the map of parses under way, and it is not
 * held while a helper works.
 */
#include "pdf/pdf_reader.hpp"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <sys/stat.h>

#include "common/helper_process.hpp"
#include "common/sys.hpp"
#include "common/unique_fd.hpp"
#include "core/helpers.hpp"
#include "core/paths.hpp"
#include "pdf/pdf_protocol.hpp"

namespace fq {
namespace {

// Describes one version of one file. Entries are shared as const once listed, so a caller can go
// on using one that has been dropped from the list; its descriptor closes with the last holder.
struct Entry {
    std::string path;
    int64_t size = 0;
    int64_t modNs = 0;
    uint64_t document = 0;
    UniqueFd file;  // handed to any helper that has not got the document
    std::vector<PdfPageSize> pages;
};

int64_t modNsOf(const struct stat& st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

struct PdfReader::State {
    // The pool is built from the member worker, as w has been moved from by then; worker must
    // therefore stay declared before pool.
    State(std::string w, int deadline, size_t cap)
        : worker(std::move(w)), deadlineMs(deadline), capacity(cap), pool(worker, {"folioquill-pdf"}) {}

    Expected<std::string> askOnce(const std::string& request, int descriptor) {
        if (worker.empty()) return fail(std::string("could not start the PDF reader: no helper was named"));
        auto answer = pool.ask(request, deadlineMs, descriptor);
        // An error starting with "spawn " means that no helper ran, so the file is not blamed.
        // Other errors are reported as a damaged PDF whose reader stopped, and an answer without a
        // value as one that took too long.
        if (!answer && answer.error().starts_with("spawn ")) {
            return fail("could not start the PDF reader: " +
                        (isRunnableFile(worker) ? answer.error() : missingHelperText(baseName(worker))));
        }
        if (!answer) return fail(std::string(kPdfDamaged) + kPdfReaderStopped);
        if (!*answer) return fail(std::string(kPdfDamaged) + kPdfReaderTooSlow);
        return std::move(**answer);
    }

    // The answer from a helper that holds the document: a helper without it
    // (new, or one that let it go) is asked again with the file.
    Expected<std::string> ask(const Entry& entry, const std::string& request) {
        auto answer = TRY(askOnce(request, -1));
        if (!pdfwire::isNotOpen(answer)) return answer;
        // Sent a second time with the file, the same request must be answered; another "not open"
        // is an error, which keeps this from looping.
        answer = TRY(askOnce(request, entry.file.get()));
        if (pdfwire::isNotOpen(answer)) return fail(pdfwire::kMalformedPdfAnswer);
        return answer;
    }

    // The entry for the file as it is now, made most recently used; a stale
    // one is dropped. Called with mutex held.
    std::shared_ptr<const Entry> cached(const std::string& path, int64_t size, int64_t modNs) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if ((*it)->path != path) continue;
            if ((*it)->size == size && (*it)->modNs == modNs) {
                // Splice moves the node without copying it, and the iterator stays valid.
                entries.splice(entries.begin(), entries, it);
                return entries.front();
            }
            entries.erase(it);  // the file changed: parse it again
            break;
        }
        return nullptr;
    }

    Expected<std::shared_ptr<const Entry>> get(const std::string& path) {
        auto st = sys::stat(path);
        if (!st) return fail(kPdfNotFound + path);
        // This copy keeps the mutex alive until the guard below has released it, even after the
        // map has dropped its slot.
        std::shared_ptr<std::mutex> parse;
        {
            std::lock_guard lock(mutex);
            if (auto hit = cached(path, st->st_size, modNsOf(*st))) return hit;
            auto& slot = opening[path];
            if (!slot) slot = std::make_shared<std::mutex>();
            parse = slot;
        }
        // One parse per file at a time, outside the cache's lock, so one slow
        // file holds up no other; whoever waited finds the result.
        std::lock_guard parsing(*parse);
        {
            std::lock_guard lock(mutex);
            // A caller that waited for a parse that failed finds nothing here and tries for
            // itself, as failures are not remembered.
            if (auto hit = cached(path, st->st_size, modNsOf(*st))) return hit;
        }
        auto entry = open(path);
        std::lock_guard lock(mutex);
        // The slot goes whether or not the open succeeded. It is compared first because, after an
        // earlier failure, a later caller may have put a new mutex under the same path, and that
        // one must stay.
        if (auto it = opening.find(path); it != opening.end() && it->second == parse) opening.erase(it);
        if (!entry) return fail(entry.error());
        // Another caller may have listed this path in the meantime; removing it keeps one entry
        // per path.
        std::erase_if(entries, [&path](const auto& e) { return e->path == path; });
        // The new entry goes in front so that trimming starts with the one unused for longest.
        entries.push_front(*entry);
        while (entries.size() > capacity) entries.pop_back();
        return std::shared_ptr<const Entry>(*entry);
    }

    Expected<std::shared_ptr<Entry>> open(const std::string& path) {
        // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, and O_NOCTTY keeps a
        // terminal from becoming the controlling one; both kinds of file are then refused by the
        // S_ISREG test.
        auto file = sys::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (!file) return fail(kPdfNotFound + path);
        auto st = TRY(sys::fstat(file->get(), path));
        if (!S_ISREG(st.st_mode)) return fail(kPdfNotPdf + path);
        auto entry = std::make_shared<Entry>();
        entry->path = path;
        // Size and time come from the opened descriptor, not from the stat in get, so they
        // describe the file the helper reads even if the path was replaced in between.
        entry->size = st.st_size;
        entry->modNs = modNsOf(st);
        // Each opening takes a new number, starting at 1, so a helper still holding an older
        // version cannot answer for this one.
        entry->document = ++nextDocument;
        entry->file = std::move(*file);
        // The descriptor goes along at once through askOnce: the number is new, so no helper can
        // hold the document yet.
        entry->pages = TRY(pdfwire::decodeSizes(
            TRY(askOnce(pdfwire::encodeSizesRequest(entry->document, path), entry->file.get()))));
        return entry;
    }

    std::string worker;
    int deadlineMs;
    size_t capacity;
    HelperPool pool;
    // Atomic because different files can be opened at the same time without the mutex.
    std::atomic<uint64_t> nextDocument{0};
    std::mutex mutex;
    std::list<std::shared_ptr<const Entry>> entries;  // most recently used first
    std::map<std::string, std::shared_ptr<std::mutex>> opening;  // a parse under way, by path
};

PdfReader::PdfReader(std::string worker, int deadlineMs, size_t capacity)
    : state_(std::make_shared<State>(std::move(worker), deadlineMs, capacity)) {}

// Returns a copy of the stored sizes; for a current entry no helper is asked.
Expected<std::vector<PdfPageSize>> PdfReader::pageSizes(const std::string& path) const {
    return TRY(state_->get(path))->pages;
}

Expected<PdfPicture> PdfReader::render(const std::string& path, int index, int width) const {
    auto entry = TRY(state_->get(path));
    if (index < 0 || index >= static_cast<int>(entry->pages.size())) {
        // Adds 1 in 64 bits, since the message counts pages from 1 and the largest int would
        // overflow.
        return fail(kPdfNoSuchPage + std::to_string(int64_t{index} + 1));
    }
    // A width out of range is pulled to the nearest limit, not refused: 0 becomes 1.
    const auto request = pdfwire::encodePageRequest(entry->document, static_cast<uint32_t>(index),
                                                    static_cast<uint32_t>(std::clamp(width, 1, kPdfMaxSide)));
    return pdfwire::decodePage(TRY(state_->ask(*entry, request)));
}

Expected<std::vector<PdfLine>> PdfReader::text(const std::string& path, int index) const {
    auto entry = TRY(state_->get(path));
    if (index < 0 || index >= static_cast<int>(entry->pages.size())) {
        return fail(kPdfNoSuchPage + std::to_string(int64_t{index} + 1));
    }
    return pdfwire::decodeText(
        TRY(state_->ask(*entry, pdfwire::encodeTextRequest(entry->document, static_cast<uint32_t>(index)))));
}

// Counts entries here, not documents held by helpers. An entry whose file has changed still counts
// until its path is asked for again or it is pushed out.
size_t PdfReader::openCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
}

std::vector<pid_t> PdfReader::idleHelpers() const { return state_->pool.idlePids(); }

const std::string& PdfReader::worker() const { return state_->worker; }

}  // namespace fq
