// Ids for headings, so "#" links and links between documents can name them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fq {

// The id a heading's source text asks for: trimmed; ASCII letters lower-cased,
// digits kept, white space, '-' and '_' each one '-', everything else dropped;
// "heading" when nothing is left.
std::string headingIdBase(std::string_view sourceText);

// Hands out ids within one rendering: a taken id gets "-1", "-2", … (the first free one).
class HeadingIds {
public:
    // expected: about how many headings there will be, so the table is sized once.
    explicit HeadingIds(size_t expected = 0) { ids_.reserve(expected); }
    std::string next(std::string_view sourceText);

private:
    // Only ids that headings ask for are stored; an id made by a suffix is known
    // from its base's count, so a run of duplicates costs one lookup each.
    struct Entry {
        unsigned lastSuffix = 0;        // "-1" … "-lastSuffix" are taken
        bool taken = false;             // handed out, as itself or by a suffix
        bool suffixedElsewhere = false; // some "<this>-N" was asked for as itself
    };
    std::unordered_map<std::string, Entry> ids_;
};

}  // namespace fq
