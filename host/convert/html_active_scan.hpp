// An independent reading of HTML that lists what would still run, for checking
// the cutter's output (tests and the fuzzer).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct HtmlReading {
    bool rawText = true;        // style, textarea, title, … hold raw text (as in HTML)
    bool cdataSections = false; // "<![CDATA[" runs to "]]>" (as in SVG and MathML)
};

// Every start tag of script, iframe, object, embed, frame, base or
// <meta http-equiv=refresh>, and every attribute whose name begins with "on"
// or that holds a script address, as "<name at offset" / "name= at offset".
std::vector<std::string> findActiveContent(std::string_view html, HtmlReading reading);

}  // namespace fq
