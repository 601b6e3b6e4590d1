// The text of word/document.xml: a fixed sequence of whole-text replacements.
#include <cstring>
#include <memory>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "convert/docx_internal.hpp"
#include "convert/html_references.hpp"

namespace fq {
namespace {

struct CodeFree {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

// A byte-oriented pattern, compiled once and JIT-compiled where the machine allows.
class Pattern {
public:
    explicit Pattern(const char* source) {
        int code = 0;
        PCRE2_SIZE offset = 0;
        code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source), PCRE2_ZERO_TERMINATED, 0, &code, &offset,
                                  nullptr));
        if (code_) pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);
    }

    // text with every match replaced by `with`.
    Expected<std::string> replaceAll(std::string_view text, std::string_view with) const {
        if (!code_) return fail("could not compile a pattern");
        std::unique_ptr<pcre2_match_data, MatchDataFree> md(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
        if (!md) return fail("out of memory");
        std::string out;
        out.reserve(text.size());
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
        size_t pos = 0;
        while (pos < text.size()) {
            const int rc = pcre2_match(code_.get(), subject, text.size(), pos, 0, md.get(), nullptr);
            if (rc == PCRE2_ERROR_NOMATCH) break;
            if (rc < 0) {
                PCRE2_UCHAR message[256];
                pcre2_get_error_message(rc, message, sizeof message);
                return fail(reinterpret_cast<const char*>(message));
            }
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
            out.append(text, pos, ov[0] - pos);
            out.append(with);
            pos = ov[1] > ov[0] ? ov[1] : ov[0] + 1;  // none of ours matches empty, but never loop
        }
        if (pos < text.size()) out.append(text.substr(pos));
        return out;
    }

private:
    std::unique_ptr<pcre2_code, CodeFree> code_;
};

const Pattern& paragraphEnd() {
    static const Pattern p("</w:p>");
    return p;
}
// "<w:br[^>]*/>" written so that a failed attempt cannot backtrack through the
// whole tag: the run stops at the first ">", which must follow a "/".
const Pattern& breakElement() {
    static const Pattern p("<w:br[^>]*+(?<=/)>");
    return p;
}
const Pattern& anyTag() {
    static const Pattern p("<[^>]+>");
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

// The tag xml[lt..gt] (both brackets included) as the first four steps see it.
char replacementFor(std::string_view tag) {
    if (tag == "<w:tab/>" || tag == "</w:tc>") return '\t';
    if (tag == "</w:p>") return '\n';
    if (tag.size() >= 7 && tag.starts_with("<w:br") && tag[tag.size() - 2] == '/') return '\n';
    return 0;
}

}  // namespace

std::string squeezeBlankLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool keptAny = false;
    bool previousBlank = false;
    size_t pos = 0;
    for (;;) {
        const size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        const bool blank = isBlank(line);
        if (!blank) {
            if (keptAny) out += '\n';
            out.append(line);
            keptAny = true;
        } else if (keptAny && !previousBlank) {
            out += '\n';  // the separator before one empty line
        }
        previousBlank = blank;
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return out;
}

Expected<std::string> documentXmlToTextStepwise(std::string_view xml) {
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
    return squeezeBlankLines(decodeHtmlReferences(*untagged));
}

// One pass that gives the stepwise result whenever every "<" is closed by a
// ">" before the next "<", as in any well-formed XML: then each tag is a span
// of its own and the replacements cannot interact.
Expected<std::string> documentXmlToText(std::string_view xml) {
    std::string text;
    text.reserve(xml.size() / 2);
    size_t pos = 0;
    for (;;) {
        const size_t lt = xml.find('<', pos);
        if (lt == std::string_view::npos) break;
        text.append(xml, pos, lt - pos);
        const size_t gt = xml.find('>', lt + 1);
        if (gt == std::string_view::npos) {  // no pattern can match without a ">"
            pos = lt;
            break;
        }
        if (gt == lt + 1) {  // "<>" is not a tag
            text += '<';
            pos = lt + 1;
            continue;
        }
        if (std::memchr(xml.data() + lt + 1, '<', gt - lt - 1)) return documentXmlToTextStepwise(xml);
        if (const char c = replacementFor(xml.substr(lt, gt - lt + 1))) text += c;
        pos = gt + 1;
    }
    text.append(xml.substr(pos));
    return squeezeBlankLines(decodeHtmlReferences(text));
}

}  // namespace fq
