#include "convert/link_rewrite.hpp"

#include "common/pcre2_regex.hpp"
#include "convert/html_addresses.hpp"
#include "convert/html_references.hpp"
#include "core/paths.hpp"

#include <cstring>

namespace fq {
namespace {

// Byte mode, so "[^\"]" never splits a UTF-8 sequence.
const Pcre2Regex& addressPattern() {
    static const Pcre2Regex p("(src|href)=\"([^\"]*)\"");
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

bool staysAsWritten(std::string_view value) {
    if (value.empty() || value.front() == '#') return true;
    // "javascript://%0A…" runs script although it has "://"; it goes below the folder like any other.
    if (value.find("://") != std::string_view::npos) return !html::isScriptAddress(value);
    return startsWithIgnoreCase(value, "mailto:") || startsWithIgnoreCase(value, "data:") ||
           startsWithIgnoreCase(value, "tel:");
}

void appendRewritten(std::string& out, std::string_view value, std::string_view folder) {
    const size_t hash = value.find('#');
    const std::string_view address = value.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view{} : value.substr(hash);

    std::string path = decodeHtmlReferences(address);
    // All escapes or nothing: one malformed escape keeps the text as it was.
    if (auto decoded = percentDecode(path)) path = std::move(*decoded);

    std::string joined;
    joined.reserve(folder.size() + 1 + path.size());
    joined.append(folder);
    joined.push_back('/');
    joined.append(path);
    out.append(fileURL(cleanPath(joined)));
    out.append(fragment);
}

}  // namespace

namespace {

bool contains(std::string_view text, std::string_view part) {
    // glibc's memmem skips ahead; string_view::find stops at every first letter,
    // and "h" starts every heading tag.
    return memmem(text.data(), text.size(), part.data(), part.size()) != nullptr;
}

// Every match of the pattern holds one of these; most texts without links hold neither.
bool mayHoldAddresses(std::string_view html) { return contains(html, "src=\"") || contains(html, "href=\""); }

}  // namespace

void rewriteLocalLinksInPlace(std::string& html, std::string_view folder) {
    if (mayHoldAddresses(html)) html = rewriteLocalLinks(std::string_view(html), folder);
}

std::string rewriteLocalLinks(std::string_view html, std::string_view folder) {
    if (!mayHoldAddresses(html)) return std::string(html);
    auto found = addressPattern().matches(html);
    if (!found) return std::string(html);

    std::string out;
    out.reserve(html.size() + html.size() / 8);
    size_t pos = 0;
    // An engine failure ends the loop like the last match: the rest stays as it is.
    while (found->next()) {
        const std::string_view name = found->group(1);
        const std::string_view value = found->group(2);
        if (staysAsWritten(value)) {
            out.append(html, pos, found->end() - pos);
        } else {
            out.append(html, pos, found->begin() - pos);
            out.append(name);
            out.append("=\"");
            appendRewritten(out, value, folder);
            out.push_back('"');
        }
        pos = found->end();
    }
    if (pos < html.size()) out.append(html.substr(pos));
    return out;
}

}  // namespace fq
