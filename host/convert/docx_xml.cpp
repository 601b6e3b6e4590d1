// The text of word/document.xml: a fixed sequence of whole-text replacements.
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/pcre2_regex.hpp"
#include "convert/docx_internal.hpp"
#include "convert/html_references.hpp"

namespace fq {
namespace {

const Pcre2Regex& paragraphEnd() {
    static const Pcre2Regex p("</w:p>");
    return p;
}
// "<w:br[^>]*/>" written so that a failed attempt cannot backtrack through the
// whole tag: the run stops at the first ">", which must follow a "/".
const Pcre2Regex& breakElement() {
    static const Pcre2Regex p("<w:br[^>]*+(?<=/)>");
    return p;
}
const Pcre2Regex& anyTag() {
    static const Pcre2Regex p("<[^>]+>");
    return p;
}

std::string replaceLiteral(std::string_view text, std::string_view needle, char with) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (size_t hit; (hit = text.find(needle, pos)) != std::string_view::npos; pos = hit + needle.size()) {
        out.append(text, pos, hit - pos);
        out += with;
    }
    out.append(text.substr(pos));
    return out;
}

// The characters with the Unicode White_Space property, in UTF-8, at p; 0 when none.
size_t whiteSpaceLength(const unsigned char* p, const unsigned char* end) {
    switch (p[0]) {
        case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
            return 1;
        case 0xC2:  // U+0085, U+00A0
            return end - p >= 2 && (p[1] == 0x85 || p[1] == 0xA0) ? 2 : 0;
        case 0xE1:  // U+1680
            return end - p >= 3 && p[1] == 0x9A && p[2] == 0x80 ? 3 : 0;
        case 0xE2:  // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
            if (end - p < 3) return 0;
            if (p[1] == 0x80 && (p[2] <= 0x8A || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF)) return 3;
            return p[1] == 0x81 && p[2] == 0x9F ? 3 : 0;
        case 0xE3:  // U+3000
            return end - p >= 3 && p[1] == 0x80 && p[2] == 0x80 ? 3 : 0;
        default:
            return 0;
    }
}

bool isBlank(std::string_view line) {
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* end = p + line.size();
    while (p < end) {
        const size_t n = whiteSpaceLength(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

// The first "<" or ">" in [p, end), or end. Tags are short, so this runs for
// most of the bytes of a document: sixteen at a time where the machine allows.
const char* findAngle(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('<');
    const __m128i close = _mm_set1_epi8('>');
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, open), _mm_cmpeq_epi8(chunk, close)));
        if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && *p != '<' && *p != '>') ++p;
    return p;
}

// The tag xml[lt..gt] (both brackets included) as the first four steps see it.
char replacementFor(std::string_view tag) {
    if (tag == "<w:tab/>" || tag == "</w:tc>") return '\t';
    if (tag == "</w:p>") return '\n';
    if (tag.size() >= 7 && tag.starts_with("<w:br") && tag[tag.size() - 2] == '/') return '\n';
    return 0;
}

}  // namespace

void squeezeBlankLinesInPlace(std::string& text) {
    // The result is never longer than what has been read, so it is written over the text itself.
    char* const base = text.data();
    const size_t size = text.size();
    size_t out = 0;
    bool keptAny = false;
    bool previousBlank = false;
    size_t pos = 0;
    for (;;) {
        const char* nlPtr = static_cast<const char*>(std::memchr(base + pos, '\n', size - pos));
        const size_t nl = nlPtr ? static_cast<size_t>(nlPtr - base) : size;
        size_t lineEnd = nl;
        while (lineEnd > pos && (base[lineEnd - 1] == ' ' || base[lineEnd - 1] == '\t')) --lineEnd;
        const std::string_view line(base + pos, lineEnd - pos);
        const bool blank = isBlank(line);
        if (!blank) {
            if (keptAny) base[out++] = '\n';
            std::memmove(base + out, line.data(), line.size());
            out += line.size();
            keptAny = true;
        } else if (keptAny && !previousBlank) {
            base[out++] = '\n';  // the separator before one empty line
        }
        previousBlank = blank;
        if (!nlPtr) break;
        pos = nl + 1;
    }
    text.resize(out);
}

std::string squeezeBlankLines(std::string_view text) {
    std::string out(text);
    squeezeBlankLinesInPlace(out);
    return out;
}

namespace {

// Steps 1 to 5, each over the whole text in turn.
Expected<std::string> replaceTags(std::string_view xml) {
    std::string text = replaceLiteral(xml, "<w:tab/>", '\t');
    text = replaceLiteral(text, "</w:tc>", '\t');
    auto paragraphs = paragraphEnd().replaceAll(text, "\n");
    if (!paragraphs) return paragraphs;
    auto breaks = breakElement().replaceAll(*paragraphs, "\n");
    if (!breaks) return breaks;
    // No tag can begin after the last ">", so the pattern never scans that tail in vain.
    const std::string_view all = *breaks;
    const size_t lastClose = all.rfind('>');
    const size_t head = lastClose == std::string_view::npos ? 0 : lastClose + 1;
    auto untagged = anyTag().replaceAll(all.substr(0, head), "");
    if (!untagged) return untagged;
    untagged->append(all.substr(head));
    return untagged;
}

std::string finish(std::string text) {
    if (text.find('&') != std::string::npos) text = decodeHtmlReferences(text);
    squeezeBlankLinesInPlace(text);
    return text;
}

// A UTF-8 byte-order mark opens some parts; it is not text.
std::string_view withoutByteOrderMark(std::string_view xml) {
    if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
    return xml;
}

}  // namespace

Expected<std::string> documentXmlToTextStepwise(std::string_view xml) {
    auto text = replaceTags(withoutByteOrderMark(xml));
    if (!text) return text;
    return finish(std::move(*text));
}

namespace {

// Where a malformed stretch that starts at `from` can end: just past a ">"
// that no step removes, that is one not preceded by "/" (which ends every
// break and "<w:tab/>") and not ending "</w:p>" or "</w:tc>". No step's match
// can run across such a ">", so the steps over the stretch and over what
// follows give what they would give over the whole. `end` when there is none.
const char* endOfMalformedStretch(const char* from, const char* end) {
    for (const char* p = from; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '>', end - p));
        if (!p) return end;
        const std::string_view before(from, p + 1 - from);
        if (p[-1] == '/' || before.ends_with("</w:p>") || before.ends_with("</w:tc>")) continue;
        return p + 1;
    }
    return end;
}

constexpr size_t kMaxMalformedStretches = 256;

}  // namespace

// One pass that gives the stepwise result while every "<" is closed by a ">"
// before the next "<", as in any well-formed XML: each tag is then a span of its
// own and the replacements cannot interact. Where a "<" comes inside a tag, the
// steps run one by one over that stretch only; no match can reach back across
// its start, nor forward across its end (see endOfMalformedStretch).
Expected<std::string> documentXmlToTextInPlace(char* xml, size_t size) {
    char* out = xml;
    const char* in = xml;
    const char* const end = xml + size;
    size_t stretches = 0;
    if (withoutByteOrderMark(std::string_view(xml, size)).size() != size) in += 3;
    while (in < end) {
        const char* lt = in;
        if (*lt != '<') {
            lt = static_cast<const char*>(std::memchr(in, '<', end - in));
            if (!lt) lt = end;
            std::memmove(out, in, lt - in);
            out += lt - in;
            if (lt == end) break;
        }
        const char* gt = findAngle(lt + 1, end);
        if (gt == end) {  // no ">" follows, so nothing here can match
            std::memmove(out, lt, end - lt);
            out += end - lt;
            break;
        }
        if (*gt == '<') {
            // Past a few hundred such stretches the text is more malformed than
            // not, and the steps over all the rest cost less than one call each.
            const char* stretchEnd = ++stretches > kMaxMalformedStretches ? end : endOfMalformedStretch(gt, end);
            auto stretch = replaceTags(std::string_view(lt, stretchEnd - lt));
            if (!stretch) return stretch;
            // The steps only shorten, so the result fits where the stretch was.
            std::memcpy(out, stretch->data(), stretch->size());
            out += stretch->size();
            in = stretchEnd;
            continue;
        }
        if (gt == lt + 1) {  // "<>" is not a tag
            *out++ = '<';
            in = lt + 1;
            continue;
        }
        if (const char c = replacementFor(std::string_view(lt, gt - lt + 1))) *out++ = c;
        in = gt + 1;
    }
    return finish(std::string(xml, out - xml));
}

Expected<std::string> documentXmlToText(std::string_view xml) {
    std::string scratch(xml);
    return documentXmlToTextInPlace(scratch.data(), scratch.size());
}

}  // namespace fq
