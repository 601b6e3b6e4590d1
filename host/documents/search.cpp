// The sidebar's folder search: one walk in byte order of names, file names and
// the lines of text documents matched without case, within fixed limits.
#include "documents/search.hpp"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/sys.hpp"
#include "documents/folded_find.hpp"
#include "core/kinds.hpp"
#include "documents/list.hpp"
#include "core/paths.hpp"
#include "documents/text_case.hpp"

namespace fq {
namespace {

struct DirEntry {
    std::string name;
    unsigned char type;
};

// Lines are searched over the whole file at once: a match is located first,
// and only then its line is found, so no line is copied unless it is a hit.
class Search {
public:
    Search(std::string needle, SearchSink& sink, SearchLimits limits)
        : needle_(std::move(needle)),
          sink_(sink),
          limits_(limits),
          // A match never spans lines, so a needle holding a line feed finds no line.
          searchLines_(needle_.find('\n') == std::string::npos) {
        if (isAscii(needle_)) asciiFinder_.emplace(needle_);
    }

    void walk(UniqueFd dirFd, std::string& path);

    SearchSummary summary() const { return SearchSummary{truncated_}; }

private:
    void visitFile(int dirFd, const std::string& name, std::string_view kind, const std::string& path);
    size_t readFile(int dirFd, const std::string& name);
    void searchLines(size_t size, const std::string& path, const std::string& name);
    void scanFolded(size_t size, const std::string& path, const std::string& name);
    void scanLowered(size_t size, const std::string& path, const std::string& name);
    // Answers false once the hit limit is reached.
    bool addHit(const std::string& path, const std::string& name, size_t line, std::string_view text);

    const std::string needle_;
    SearchSink& sink_;
    const SearchLimits limits_;
    const bool searchLines_;
    std::optional<FoldedFinder> asciiFinder_;
    std::unique_ptr<char[]> data_;
    std::unique_ptr<char[]> lowered_;
    size_t filesSeen_ = 0;
    size_t hitCount_ = 0;
    bool truncated_ = false;
    bool stopped_ = false;
};

void Search::walk(UniqueFd dirFd, std::string& path) {
    auto opened = sys::openDir(std::move(dirFd), path);
    if (!opened) return;
    DirHandle& dir = *opened;
    std::vector<DirEntry> entries;
    // A folder that fails mid-way is searched as far as it could be read.
    for (;;) {
        auto next = sys::readDir(dir, path);
        if (!next || !*next) break;
        const dirent* e = *next;
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        entries.push_back({std::string(name), e->d_type});
    }
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });

    const int fd = dir.fd();
    const size_t pathLen = path.size();
    for (const DirEntry& entry : entries) {
        if (stopped_) return;
        unsigned char type = entry.type;
        if (type == DT_UNKNOWN) {
            auto st = sys::fstatAt(fd, entry.name.c_str(), entry.name);
            if (!st) continue;
            type = S_ISDIR(st->st_mode) ? DT_DIR : S_ISLNK(st->st_mode) ? DT_LNK : DT_REG;
        }
        if (type == DT_LNK) continue;
        path.resize(pathLen);
        path += '/';
        path += entry.name;
        if (type == DT_DIR) {
            if (entry.name.front() == '.' || isSkippedDir(entry.name)) continue;
            auto sub = sys::openAt(fd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, path);
            if (sub) walk(std::move(*sub), path);
            continue;
        }
        const std::string_view kind = kindOf(entry.name);
        if (kind == "other") continue;
        if (++filesSeen_ > limits_.maxFiles || hitCount_ >= limits_.maxHits) {
            truncated_ = true;
            stopped_ = true;
            return;
        }
        visitFile(fd, entry.name, kind, path);
    }
    path.resize(pathLen);
}

void Search::visitFile(int dirFd, const std::string& name, std::string_view kind, const std::string& path) {
    if (lowerText(name).find(needle_) != std::string::npos && !sink_.file(path, name)) {
        stopped_ = true;
        return;
    }
    if (!searchLines_ || !isEditableKind(kind)) return;
    const size_t size = readFile(dirFd, name);
    if (size > 0) searchLines(size, path, name);
}

// Reads a regular file of at most the size limit into data_ in large blocks;
// 0 when it is empty, too large or unreadable.
size_t Search::readFile(int dirFd, const std::string& name) {
    // Non-blocking: a pipe with a document's name must not hang the window.
    auto fd = sys::openAt(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, name);
    if (!fd) return 0;
    auto st = sys::fstat(fd->get(), name);
    if (!st || !S_ISREG(st->st_mode) || st->st_size > kSearchMaxFileBytes) return 0;
    if (!data_) data_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kSearchMaxFileBytes));
    const auto want = static_cast<size_t>(st->st_size);
    size_t got = 0;
    while (got < want) {
        auto n = sys::read(fd->get(), data_.get() + got, want - got, name);
        if (!n || *n == 0) break;
        got += *n;
    }
    return got;
}

void Search::searchLines(size_t size, const std::string& path, const std::string& name) {
    // A line longer than the reader holds ends the file silently; only a file
    // past that length can have one, and at most one.
    if (size > kSearchMaxLineBytes) {
        const char* data = data_.get();
        for (size_t start = 0; start < size;) {
            const void* nl = std::memchr(data + start, '\n', size - start);
            const size_t next = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) + 1 : size;
            if (next - start > kSearchMaxLineBytes) {
                size = start;
                break;
            }
            start = next;
        }
    }
    if (size == 0) return;

    // Only İ (U+0130) and the Kelvin sign (U+212A) lower-case to ASCII, so
    // without them an ASCII needle is found in the bytes as they are.
    const char* data = data_.get();
    const std::string_view text(data, size);
    if (asciiFinder_ && (isAscii(text) || (text.find("\xC4\xB0") == std::string_view::npos &&
                                           text.find("\xE2\x84\xAA") == std::string_view::npos))) {
        scanFolded(size, path, name);
    } else {
        scanLowered(size, path, name);
    }
}

void Search::scanFolded(size_t size, const std::string& path, const std::string& name) {
    const char* data = data_.get();
    size_t lineNo = 1;
    size_t counted = 0;  // newlines before this position are in lineNo
    for (size_t from = 0; from < size;) {
        const size_t at = asciiFinder_->find(data, size, from);
        if (at == FoldedFinder::npos) return;
        lineNo += static_cast<size_t>(std::count(data + counted, data + at, '\n'));
        counted = at;
        const void* before = ::memrchr(data, '\n', at);
        const size_t lineStart = before ? static_cast<size_t>(static_cast<const char*>(before) - data) + 1 : 0;
        const void* after = std::memchr(data + at, '\n', size - at);
        const size_t lineEnd = after ? static_cast<size_t>(static_cast<const char*>(after) - data) : size;
        if (!addHit(path, name, lineNo, std::string_view(data + lineStart, lineEnd - lineStart))) return;
        from = lineEnd + 1;
    }
}

void Search::scanLowered(size_t size, const std::string& path, const std::string& name) {
    if (!lowered_) lowered_ = std::make_unique_for_overwrite<char[]>(3 * static_cast<size_t>(kSearchMaxFileBytes));
    const char* data = data_.get();
    const char* low = lowered_.get();
    const size_t lowSize = lowerInto(data, size, lowered_.get());
    const std::string_view lowText(low, lowSize);

    // Lower-casing keeps every line feed and adds none, so the n-th line of the
    // lower-cased text is the n-th line of the file.
    size_t lineNo = 1;
    size_t lowLine = 0;   // start of line lineNo in the lower-cased text
    size_t dataLine = 0;  // and in the file
    for (size_t from = 0; from < lowSize;) {
        const size_t at = lowText.find(needle_, from);
        if (at == std::string_view::npos) return;
        for (size_t nl; (nl = lowText.find('\n', lowLine)) < at; lowLine = nl + 1) {
            const void* nlData = std::memchr(data + dataLine, '\n', size - dataLine);
            if (!nlData) return;
            dataLine = static_cast<size_t>(static_cast<const char*>(nlData) - data) + 1;
            ++lineNo;
        }
        const void* after = std::memchr(data + dataLine, '\n', size - dataLine);
        const size_t dataEnd = after ? static_cast<size_t>(static_cast<const char*>(after) - data) : size;
        if (!addHit(path, name, lineNo, std::string_view(data + dataLine, dataEnd - dataLine))) return;
        const size_t lowEnd = lowText.find('\n', at);
        if (lowEnd == std::string_view::npos) return;
        from = lowEnd + 1;
    }
}

bool Search::addHit(const std::string& path, const std::string& name, size_t line, std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!sink_.hit(SearchHit{path, name, line, snippet(text, needle_)})) {
        stopped_ = true;
        return false;
    }
    if (++hitCount_ < limits_.maxHits) return true;
    truncated_ = true;
    return false;
}

}  // namespace

SearchSummary searchDir(const std::string& folder, std::string_view query, SearchSink& sink, SearchLimits limits) {
    std::string needle = lowerText(trimSpace(query));
    if (needle.size() < kSearchMinNeedleBytes) return {};
    // The searched folder is searched whatever its name, also through a link.
    auto root = sys::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!root) return {};
    Search search(std::move(needle), sink, limits);
    std::string path = folder == "/" ? std::string() : folder;
    search.walk(std::move(*root), path);
    return search.summary();
}

}  // namespace fq
