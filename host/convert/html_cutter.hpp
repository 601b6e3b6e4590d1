// Removes active content from an HTML fragment by cutting byte ranges: script,
// iframe, object, embed and frame elements, and every attribute whose name
// begins with "on". Every other byte stays as written.
#pragma once

#include <string>
#include <string_view>

namespace fq {

// Reads the text as a browser's HTML5 tokenizer would, cuts, and repeats until
// nothing changes. Where the parser could read a construct two ways (raw text
// that only counts as raw outside SVG or a select, CDATA sections), the
// construct is cut unless both readings agree and are harmless.
std::string cutActiveContent(std::string_view html);
// The same in place, without a copy of a large text.
void cutActiveContentInPlace(std::string& html);

}  // namespace fq
