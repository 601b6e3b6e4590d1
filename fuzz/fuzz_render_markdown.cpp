// renderMarkdown on arbitrary text: it must not crash, and what it hands to
// the page holds nothing active.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/html_active_scan.hpp"
#include "convert/html_cutter.hpp"
#include "convert/markdown.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view markdown(reinterpret_cast<const char*>(data), size);
    const std::string html = fq::renderMarkdown(markdown, "/home/fuzz/docs");
    for (const fq::HtmlReading reading : {fq::HtmlReading{true, false}, fq::HtmlReading{true, true},
                                          fq::HtmlReading{false, false}, fq::HtmlReading{false, true}}) {
        if (!fq::findActiveContent(html, reading).empty()) std::abort();
    }
    if (fq::cutActiveContent(html) != html) std::abort();
    return 0;
}
