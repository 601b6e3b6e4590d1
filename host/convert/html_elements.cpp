/*
 * Maps a lower-case element name to the flags and identifier that decide how a tag is treated
 * while a text is being cut. The data is one constant list of rows; the first lookup builds an
 * open-addressed hash table of indexes into that list, and later lookups only read it. A lookup
 * starts at the slot given by the hash the caller passes in, walks forward to the matching row or
 * to an empty slot, and reports an unlisted name as an ordinary element without flags.
 */
#include "convert/html_elements.hpp"

#include <array>
#include <string_view>

#include "convert/html_tokenizer.hpp"

namespace fq::html {
namespace {

// Flags describe behaviour that several elements can share, while id singles one out. A row
// without flags, such as svg, must still be listed or its id would come back as Name::Other.
struct Entry {
    std::string_view name;
    uint32_t flags;
    Name id;
};

constexpr uint32_t S = kSpecial;
constexpr uint32_t V = kVoid;
constexpr uint32_t B = kBreakout;
constexpr uint32_t K = kScopeBoundary;

// Rows may stand in any order, since they are found by hash. Names must be lower case because they
// are compared byte for byte. Flags for different contexts sit side by side: title is RCDATA in
// HTML but holds HTML inside SVG, and the caller picks by where the tag lands. script has kScript
// rather than kRawText because its end is searched for by other rules.
constexpr Entry kEntries[] = {
    {"script", kActive | kScript | S, Name::Other},
    {"iframe", kActive | kRawText | S, Name::Other},
    {"object", kActive | S | K, Name::Object},
    {"embed", kActive | V | S | B, Name::Other},
    {"frame", kActive | V | S, Name::Other},
    {"style", kRawText | S, Name::Other},
    {"xmp", kRawText | S, Name::Other},
    {"noembed", kRawText | S, Name::Other},
    {"noframes", kRawText | S, Name::Other},
    {"noscript", kRawText | S, Name::Other},
    {"textarea", kRcData | S, Name::Textarea},
    {"title", kRcData | S | kSvgIntegration, Name::Other},
    {"plaintext", kPlainText | S, Name::Other},
    {"svg", 0, Name::Svg},
    {"math", 0, Name::Math},
    {"foreignobject", kSvgIntegration, Name::Other},
    {"desc", kSvgIntegration, Name::Other},
    {"mi", kMathText, Name::Other},
    {"mo", kMathText, Name::Other},
    {"mn", kMathText, Name::Other},
    {"ms", kMathText, Name::Other},
    {"mtext", kMathText, Name::Other},
    {"annotation-xml", 0, Name::AnnotationXml},
    {"mglyph", 0, Name::Mglyph},
    {"malignmark", 0, Name::Malignmark},
    {"select", S, Name::Select},
    {"option", kSelectKeep, Name::Option},
    {"optgroup", kSelectKeep, Name::Optgroup},
    {"input", V | S, Name::Input},
    {"keygen", V | S, Name::Keygen},
    {"template", S | K, Name::Template},
    {"font", 0, Name::Font},
    {"image", V, Name::Image},
    {"p", S | B, Name::P},
    {"br", V | S | B, Name::Br},
    {"hr", V | S | B | kSelectKeep, Name::Other},
    {"img", V | S | B, Name::Other},
    {"meta", V | S | B, Name::Other},
    {"area", V | S, Name::Other},
    {"base", kActive | V | S, Name::Other},  // would send relative links elsewhere
    {"basefont", V | S, Name::Other},
    {"bgsound", V | S, Name::Other},
    {"col", V | S, Name::Other},
    {"link", V | S, Name::Other},
    {"param", V | S, Name::Other},
    {"source", V | S, Name::Other},
    {"track", V | S, Name::Other},
    {"wbr", V | S, Name::Other},
    {"b", B, Name::Other},
    {"big", B, Name::Other},
    {"blockquote", S | B, Name::Other},
    {"body", S | B, Name::Other},
    {"center", S | B, Name::Other},
    {"code", B, Name::Other},
    {"dd", S | B, Name::Other},
    {"div", S | B, Name::Other},
    {"dl", S | B, Name::Other},
    {"dt", S | B, Name::Other},
    {"em", B, Name::Other},
    {"h1", S | B, Name::Other},
    {"h2", S | B, Name::Other},
    {"h3", S | B, Name::Other},
    {"h4", S | B, Name::Other},
    {"h5", S | B, Name::Other},
    {"h6", S | B, Name::Other},
    {"head", S | B, Name::Other},
    {"i", B, Name::Other},
    {"li", S | B, Name::Other},
    {"listing", S | B, Name::Other},
    {"menu", S | B, Name::Other},
    {"nobr", B, Name::Other},
    {"ol", S | B, Name::Other},
    {"pre", S | B, Name::Other},
    {"ruby", B, Name::Other},
    {"s", B, Name::Other},
    {"small", B, Name::Other},
    {"span", B, Name::Other},
    {"strong", B, Name::Other},
    {"strike", B, Name::Other},
    {"sub", B, Name::Other},
    {"sup", B, Name::Other},
    {"table", S | B | K, Name::Other},
    {"tt", B, Name::Other},
    {"u", B, Name::Other},
    {"ul", S | B, Name::Other},
    {"var", B, Name::Other},
    {"address", S, Name::Other},
    {"applet", S | K, Name::Other},
    {"article", S, Name::Other},
    {"aside", S, Name::Other},
    {"button", S, Name::Other},
    {"caption", S | K, Name::Other},
    {"colgroup", S, Name::Other},
    {"details", S, Name::Other},
    {"dir", S, Name::Other},
    {"fieldset", S, Name::Other},
    {"figcaption", S, Name::Other},
    {"figure", S, Name::Other},
    {"footer", S, Name::Other},
    {"form", S, Name::Other},
    {"frameset", S, Name::Other},
    {"header", S, Name::Other},
    {"hgroup", S, Name::Other},
    {"html", S | K, Name::Other},
    {"main", S, Name::Other},
    {"marquee", S | K, Name::Other},
    {"nav", S, Name::Other},
    {"search", S, Name::Other},
    {"section", S, Name::Other},
    {"summary", S, Name::Other},
    {"tbody", S, Name::Other},
    {"td", S | K, Name::Other},
    {"tfoot", S, Name::Other},
    {"th", S | K, Name::Other},
    {"thead", S, Name::Other},
    {"tr", S, Name::Other},
};

// Being a power of two lets a mask replace the modulo. At least one slot must stay empty, or the
// search for an unlisted name would never end.
constexpr size_t kSlots = 512;  // power of two, well above the entry count

// slot holds indexes into kEntries, and hash[e] belongs to kEntries[e], so both follow the list
// when a row is added.
struct Table {
    std::array<int16_t, kSlots> slot{};
    std::array<uint64_t, std::size(kEntries)> hash{};

    Table() {
        // Index 0 is a real row, so an empty slot needs a negative mark.
        slot.fill(-1);
        for (size_t e = 0; e < std::size(kEntries); ++e) {
            hash[e] = hashName(kEntries[e].name);
            // The low nine bits pick the first slot; when it is taken, the next free one is used,
            // wrapping around. A second name hashing to slot 511 goes to slot 0 if that is free.
            size_t s = hash[e] & (kSlots - 1);
            while (slot[s] >= 0) s = (s + 1) & (kSlots - 1);
            slot[s] = static_cast<int16_t>(e);
        }
    }
};

// Names are short: a plain loop beats a call to memcmp for each tag.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

const Table& table() {
    // Built once, on the first call; the language makes this initialization safe when several
    // threads arrive together.
    static const Table t;
    return t;
}

}  // namespace

ElementInfo elementInfo(std::string_view lowerName, uint64_t hash) {
    const Table& t = table();
    // Must take the same steps as the constructor of Table, or stored rows would be missed.
    for (size_t s = hash & (kSlots - 1);; s = (s + 1) & (kSlots - 1)) {
        const int16_t e = t.slot[s];
        if (e < 0) return {};
        // The hash comparison rejects nearly all other rows cheaply; the name comparison still
        // decides, as two names may share a hash.
        if (t.hash[e] == hash && sameName(kEntries[e].name, lowerName)) return {kEntries[e].flags, kEntries[e].id};
    }
}

}  // namespace fq::html
