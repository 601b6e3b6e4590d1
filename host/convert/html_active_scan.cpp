/*
 * Walks the markup from one '<' to the next and lists, in the order met, the tags and attributes
 * that could still run something. What follows the '<' decides whether it opens a tag, a comment,
 * a CDATA section or is plain text, and p is then moved past it. The reading options change what
 * gets skipped, so the same bytes can be checked once as HTML and once as SVG or MathML.
 */
#include "convert/html_active_scan.hpp"

#include <cstring>

#include "convert/html_addresses.hpp"
#include "convert/html_elements.hpp"
#include "convert/html_tokenizer.hpp"

namespace fq {

using namespace html;

std::vector<std::string> findActiveContent(std::string_view html, HtmlReading reading) {
    std::vector<std::string> found;
    const size_t n = html.size();
    // Gives NUL past the end, so looking ahead needs no length checks.
    auto at = [&](size_t i) { return i < n ? html[i] : '\0'; };
    Tag tag;
    size_t p = 0;
    while (p < n) {
        const void* lt = std::memchr(html.data() + p, '<', n - p);
        if (!lt) break;
        const size_t q = static_cast<size_t>(static_cast<const char*>(lt) - html.data());
        const char c1 = at(q + 1);
        if (isAlpha(c1) || (c1 == '/' && isAlpha(at(q + 2)))) {
            scanTag(html, q, tag);
            // Done before end tags are passed over, so attributes on an end tag are listed too.
            for (const Attribute& a : tag.attributes) {
                if (a.runsScript()) {
                    found.push_back(std::string(html.substr(a.nameBegin, a.nameEnd - a.nameBegin)) + "= at " +
                                    std::to_string(a.nameBegin));
                }
            }
            p = tag.end;
            if (tag.isEnd) continue;
            const ElementInfo info = elementInfo(tag.name, tag.nameHash);
            if ((info.flags & kActive) || isRefresh(html, tag)) {
                found.push_back("<" + tag.name + " at " + std::to_string(q));
            }
            if (!reading.rawText || !tag.terminated) continue;
            // Nothing after this tag can be markup again, so the scan is over.
            if (info.flags & kPlainText) break;
            if (info.flags & kScript) p = scriptDataEnd(html, p);
            else if (info.flags & (kRawText | kRcData)) p = rawTextEnd(html, p, tag.name);
        } else if (c1 == '/') {
            // "</>" is skipped whole, and "</" at the very end finishes the scan.
            p = at(q + 2) == '>' ? q + 3 : (q + 2 >= n ? n : bogusCommentEnd(html, q + 2));
        } else if (c1 == '!') {
            if (html.compare(q, 4, "<!--") == 0) {
                p = commentEnd(html, q + 4);
            } else if (reading.cdataSections && html.compare(q + 2, 7, "[CDATA[") == 0) {
                const size_t close = html.find("]]>", q + 9);
                p = close == std::string_view::npos ? n : close + 3;
            } else {
                p = bogusCommentEnd(html, q + 2);
            }
        } else if (c1 == '?') {
            p = bogusCommentEnd(html, q + 1);
        } else {
            // A '<' that opens nothing is text; moving one character on still finds the tag in
            // "<<b>".
            p = q + 1;
        }
    }
    return found;
}

}  // namespace fq
