// Decoding of HTML character references in text content.
#pragma once

#include <string>
#include <string_view>

namespace fq {

// Decodes named (&amp;, &eacute;, the legacy names without ";") and numeric
// (&#233;, &#xE9;) references the way a browser does in text: the longest
// known name wins, unknown references stay as written.
std::string decodeHtmlReferences(std::string_view text);

}  // namespace fq
