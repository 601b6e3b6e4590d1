// Turns the local addresses of rendered Markdown into file URLs, so links and
// pictures resolve against the document's folder rather than the page's.
#pragma once

#include <string>
#include <string_view>

namespace fq {

// Rewrites every src="…" and href="…" (double quotes only) whose value is a
// path: character references and percent-escapes decoded, joined below
// folder (a leading "/" also counts as below it), cleaned, and written as a
// file URL with the fragment kept as written. Web addresses (anything with
// "://" except script addresses), "#" anchors, mailto:, tel: and data: stay.
// folder "" means the path is only cleaned.
std::string rewriteLocalLinks(std::string_view html, std::string_view folder);
// The same in place; a text with nothing to rewrite is not copied.
void rewriteLocalLinksInPlace(std::string& html, std::string_view folder);

}  // namespace fq
