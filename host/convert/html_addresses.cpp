/*
 * Decides whether attribute values are addresses that run script, and marks the attributes of a
 * scanned tag accordingly. markScriptAddresses sorts attributes by name, then tests the value as
 * one address or, on animation elements, as a list; character references are decoded before the
 * scheme is compared. isRefresh separately recognises a refreshing meta tag. Attributes hold
 * offsets, so text must be the one the tag was scanned from.
 */
#include "convert/html_addresses.hpp"

#include <string>

#include "convert/html_references.hpp"

namespace fq::html {
namespace {

// Compares as browsers read an address: leading blanks and control characters are skipped, tabs
// and line breaks dropped anywhere, case ignored. " Java\nScript:x" thus matches "javascript:".
bool startsWithScheme(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && static_cast<unsigned char>(value[i]) <= 0x20) ++i;
    // Just long enough for "javascript:", the longer of the two schemes.
    char head[11];
    size_t got = 0;
    for (; i < value.size() && got < sizeof head; ++i) {
        const char c = value[i];
        if (c == '\t' || c == '\n' || c == '\r') continue;
        head[got++] = toLower(c);
    }
    const std::string_view h(head, got);
    return h.starts_with("javascript:") || h.starts_with("vbscript:");
}

bool isAddressName(std::string_view name) {
    return equalsIgnoreCase(name, "href") || equalsIgnoreCase(name, "src") || equalsIgnoreCase(name, "action") ||
           equalsIgnoreCase(name, "formaction") || equalsIgnoreCase(name, "xlink:href");
}

bool isAnimationValueName(std::string_view name) {
    return equalsIgnoreCase(name, "values") || equalsIgnoreCase(name, "to") || equalsIgnoreCase(name, "from") ||
           equalsIgnoreCase(name, "by");
}

// Every animation element of SVG; which attribute it targets is not read, so
// a spelling of attributeName that the check would miss cannot matter.
bool isAnimation(std::string_view lowerName) {
    return lowerName == "animate" || lowerName == "set" || lowerName == "animatemotion" ||
           lowerName == "animatetransform" || lowerName == "animatecolor";
}

bool anyItemIsScriptAddress(std::string_view value) {
    // Decoded before splitting, because a reference ends in ';' itself: "&#106;avascript:" would
    // otherwise be cut in two and missed.
    const std::string decoded = decodeHtmlReferences(value);
    std::string_view rest = decoded;
    while (true) {
        const size_t semi = rest.find(';');
        if (startsWithScheme(rest.substr(0, semi))) return true;
        if (semi == std::string_view::npos) return false;
        rest.remove_prefix(semi + 1);
    }
}

}  // namespace

bool isScriptAddress(std::string_view value) {
    // Without '&' there is nothing to decode, which saves a copy.
    if (value.find('&') == std::string_view::npos) return startsWithScheme(value);
    return startsWithScheme(decodeHtmlReferences(value));
}

void markScriptAddresses(std::string_view text, Tag& tag) {
    if (tag.attributes.empty()) return;
    int animation = -1;  // read once, and only for a name that needs it
    for (Attribute& a : tag.attributes) {
        const size_t size = a.nameEnd - a.nameBegin;
        // This test and the switch below must let through every name in isAddressName and
        // isAnimationValueName. A name added there with another length or first letter would never
        // be tested.
        if (size < 2 || size > 10) continue;  // "to" … "formaction", "xlink:href"
        // Most attributes (id, class, title, alt, …) go no further than this.
        switch (toLower(text[a.nameBegin])) {
            case 'a': case 'b': case 'f': case 'h': case 's': case 't': case 'v': case 'x': break;
            default: continue;
        }
        const std::string_view name = text.substr(a.nameBegin, size);
        const std::string_view value = text.substr(a.valueBegin, a.valueEnd - a.valueBegin);
        if (isAddressName(name)) {
            a.isScriptAddress = isScriptAddress(value);
        } else if (isAnimationValueName(name)) {
            if (animation < 0) animation = isAnimation(tag.name) ? 1 : 0;
            if (animation) a.isScriptAddress = anyItemIsScriptAddress(value);
        }
    }
}

bool isRefresh(std::string_view text, const Tag& tag) {
    if (tag.isEnd || tag.name.size() != 4 || tag.name != "meta") return false;
    const Attribute* equiv = tag.find(text, "http-equiv");
    if (!equiv) return false;
    std::string value = decodeHtmlReferences(text.substr(equiv->valueBegin, equiv->valueEnd - equiv->valueBegin));
    for (char& c : value) c = toLower(c);
    // Looks for the word anywhere in the value, so blanks or other text around it don't hide it.
    return value.find("refresh") != std::string::npos;
}

}  // namespace fq::html
