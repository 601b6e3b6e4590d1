// Folder search by file name and content, within fixed limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>


namespace fq {

// The limits of one search.
inline constexpr size_t kSearchMinNeedleBytes = 2;
inline constexpr size_t kSearchMaxFiles = 20000;
inline constexpr size_t kSearchMaxHits = 300;
inline constexpr int64_t kSearchMaxFileBytes = 2 * 1024 * 1024;
inline constexpr size_t kSearchMaxLineBytes = 1024 * 1024;  // line break included

// The piece of a line around the first match of needle (already lower-cased):
// the trimmed line from 60 bytes before the match to 80 bytes after it, cut on
// character boundaries, with "…" on each side that was cut.
std::string snippet(std::string_view line, std::string_view needle);

// One line that holds the needle: line counts from 1, text is its snippet.
struct SearchHit {
    const std::string& path;
    const std::string& name;
    size_t line;
    std::string text;
};

// Receives what a search finds, in walk order. Answering false stops the
// walk at once (the summary is then not marked truncated).
class SearchSink {
public:
    virtual ~SearchSink() = default;
    // A document whose name holds the needle.
    virtual bool file(const std::string& path, const std::string& name) = 0;
    virtual bool hit(SearchHit hit) = 0;
};

// How far one search goes; the program always uses these defaults.
struct SearchLimits {
    size_t maxFiles = kSearchMaxFiles;
    size_t maxHits = kSearchMaxHits;
};

struct SearchSummary {
    bool truncated = false;  // a limit of files or hits ended the walk
};

// Searches folder (already cleaned) for query, trimmed and matched without
// case; a query under the minimum, or a folder that cannot be opened, finds nothing.
SearchSummary searchDir(const std::string& folder, std::string_view query, SearchSink& sink,
                        SearchLimits limits = {});

}  // namespace fq
