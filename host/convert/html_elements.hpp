// What the HTML parser knows about element names: which ones run code, which
// switch the tokenizer to raw text, which are void, special or break out of SVG.
#pragma once

#include <cstdint>
#include <string_view>

namespace fq::html {

enum ElementFlag : uint32_t {
    kActive = 1u << 0,         // removed with its content: script, iframe, object, embed, frame, base
    kRawText = 1u << 1,        // RAWTEXT content in HTML: style, xmp, iframe, noembed, noframes, noscript
    kRcData = 1u << 2,         // RCDATA content in HTML: textarea, title
    kPlainText = 1u << 3,      // plaintext: the rest of the input is text
    kScript = 1u << 4,         // script data content
    kVoid = 1u << 5,           // never has content in HTML
    kSpecial = 1u << 6,        // stops the search of a stray end tag
    kScopeBoundary = 1u << 7,  // bounds "has an element in scope"
    kBreakout = 1u << 8,       // leaves SVG and MathML content
    kSvgIntegration = 1u << 9, // foreignObject, desc, title inside SVG hold HTML
    kMathText = 1u << 10,      // mi, mo, mn, ms, mtext inside MathML hold HTML
    kSelectKeep = 1u << 11,    // option, optgroup, hr: kept inside a select
};

enum class Name : uint8_t {
    Other,
    Svg,
    Math,
    Select,
    Option,
    Optgroup,
    Input,
    Keygen,
    Textarea,
    Template,
    Font,
    AnnotationXml,
    Mglyph,
    Malignmark,
    P,
    Br,
    Object,
    Image,
};

struct ElementInfo {
    uint32_t flags = 0;
    Name name = Name::Other;
};

// lowerName must be lower-cased; hash is hashName(lowerName).
ElementInfo elementInfo(std::string_view lowerName, uint64_t hash);

// Every element whose start tag leaves the tokenizer outside the data state in HTML.
constexpr uint32_t kAnyRawContent = kRawText | kRcData | kPlainText | kScript;

}  // namespace fq::html
