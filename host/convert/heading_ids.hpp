// Ids for headings, so "#" links and links between documents can name them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace fq {

// The id a heading's source text asks for: trimmed; ASCII letters lower-cased,
// digits kept, white space, '-' and '_' each one '-', everything else dropped;
// "heading" when nothing is left.
std::string headingIdBase(std::string_view sourceText);

// Hands out ids within one rendering: a taken id gets "-1", "-2", … (the first free one).
class HeadingIds {
public:
    std::string next(std::string_view sourceText);

private:
    std::unordered_set<std::string> taken_;
    std::unordered_map<std::string, unsigned> nextSuffix_;  // where to resume the search per base
};

}  // namespace fq
