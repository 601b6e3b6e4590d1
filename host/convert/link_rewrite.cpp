#include "convert/link_rewrite.hpp"

#include <memory>
#include <optional>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "convert/html_references.hpp"
#include "documents/paths.hpp"

namespace fq {
namespace {

struct CodeFree {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

// Compiled once; byte mode, since the pattern is ASCII and "[^\"]" then never
// splits a UTF-8 sequence, and invalid UTF-8 in a document cannot stop it.
struct AddressPattern {
    std::unique_ptr<pcre2_code, CodeFree> code;
    bool jit = false;

    AddressPattern() {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>("(src|href)=\"([^\"]*)\""), PCRE2_ZERO_TERMINATED,
                                 0, &error, &offset, nullptr));
        if (code) jit = pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) == 0;
    }
};

const AddressPattern& addressPattern() {
    static const AddressPattern p;
    return p;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool startsWithIgnoreCase(std::string_view s, std::string_view lowerPrefix) {
    if (s.size() < lowerPrefix.size()) return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (lower(s[i]) != lowerPrefix[i]) return false;
    }
    return true;
}

// The scheme a browser would see: references decoded, leading controls and
// spaces dropped, tabs and newlines removed anywhere.
bool isScriptAddress(std::string_view value) {
    const std::string decoded = decodeHtmlReferences(value);
    std::string head;
    size_t i = 0;
    while (i < decoded.size() && static_cast<unsigned char>(decoded[i]) <= 0x20) ++i;
    for (; i < decoded.size() && head.size() < 11; ++i) {
        const char c = decoded[i];
        if (c == '\t' || c == '\n' || c == '\r') continue;
        head.push_back(lower(c));
    }
    return head.starts_with("javascript:") || head.starts_with("vbscript:");
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// All escapes or nothing: one malformed escape keeps the text as it was.
std::optional<std::string> percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = hexValue(s[i + 1]);
        const int lo = hexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

bool staysAsWritten(std::string_view value) {
    if (value.empty() || value.front() == '#') return true;
    // "javascript://%0A…" runs script although it has "://"; it goes below the folder like any other.
    if (value.find("://") != std::string_view::npos) return !isScriptAddress(value);
    return startsWithIgnoreCase(value, "mailto:") || startsWithIgnoreCase(value, "data:") ||
           startsWithIgnoreCase(value, "tel:");
}

void appendRewritten(std::string& out, std::string_view value, std::string_view folder) {
    const size_t hash = value.find('#');
    const std::string_view address = value.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view{} : value.substr(hash);

    std::string path = decodeHtmlReferences(address);
    if (std::optional<std::string> decoded = percentDecode(path)) path = std::move(*decoded);

    std::string joined;
    joined.reserve(folder.size() + 1 + path.size());
    joined.append(folder);
    joined.push_back('/');
    joined.append(path);
    out.append(fileURL(cleanPath(joined)));
    out.append(fragment);
}

}  // namespace

std::string rewriteLocalLinks(std::string_view html, std::string_view folder) {
    const AddressPattern& pattern = addressPattern();
    if (!pattern.code) return std::string(html);
    std::unique_ptr<pcre2_match_data, MatchDataFree> md(pcre2_match_data_create_from_pattern(pattern.code.get(), nullptr));
    if (!md) return std::string(html);

    std::string out;
    out.reserve(html.size() + html.size() / 8);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(html.data());
    size_t pos = 0;
    while (pos < html.size()) {
        const int rc = pattern.jit ? pcre2_jit_match(pattern.code.get(), subject, html.size(), pos, 0, md.get(), nullptr)
                                   : pcre2_match(pattern.code.get(), subject, html.size(), pos, 0, md.get(), nullptr);
        if (rc < 0) break;  // no more matches; any other failure leaves the rest as it is
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
        const std::string_view name = html.substr(ov[2], ov[3] - ov[2]);
        const std::string_view value = html.substr(ov[4], ov[5] - ov[4]);
        if (staysAsWritten(value)) {
            out.append(html, pos, ov[1] - pos);
        } else {
            out.append(html, pos, ov[0] - pos);
            out.append(name);
            out.append("=\"");
            appendRewritten(out, value, folder);
            out.push_back('"');
        }
        pos = ov[1];
    }
    if (pos < html.size()) out.append(html.substr(pos));
    return out;
}

}  // namespace fq
