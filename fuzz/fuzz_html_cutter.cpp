// The cutter on arbitrary bytes: its output holds nothing active for any
// reading of raw text and CDATA, cutting again changes nothing, and the output
// is the input with byte ranges taken out (and some '<' written as "&lt;").
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/html_active_scan.hpp"
#include "convert/html_cutter.hpp"

namespace {

bool isSubsequence(std::string_view small, std::string_view big) {
    size_t j = 0;
    for (size_t i = 0; i < big.size() && j < small.size(); ++i) {
        if (big[i] == small[j]) ++j;
    }
    return j == small.size();
}

// "&lt;" as '<', so an escaped opener counts as the byte it came from.
std::string unescapeLt(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 4, "&lt;") == 0) {
            out += '<';
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string out = fq::cutActiveContent(in);
    for (const fq::HtmlReading reading : {fq::HtmlReading{true, false}, fq::HtmlReading{true, true},
                                          fq::HtmlReading{false, false}, fq::HtmlReading{false, true}}) {
        if (!fq::findActiveContent(out, reading).empty()) std::abort();
    }
    if (fq::cutActiveContent(out) != out) std::abort();
    if (!isSubsequence(unescapeLt(out), unescapeLt(in))) std::abort();
    return 0;
}
