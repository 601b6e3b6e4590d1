// Removes active content from an HTML fragment by cutting byte ranges: script,
// iframe, object, embed, frame and base elements, <meta http-equiv=refresh>,
// every attribute whose name begins with "on", and every attribute that holds
// a script address (see html_addresses.hpp). A start tag that would turn the
// rest of the text into raw text or into an element's content (an unclosed
// <textarea>, <title>, <style>, <plaintext>, <script>, …) has its "<" written
// as "&lt;" instead, so it shows as text. Every other byte stays as written.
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
