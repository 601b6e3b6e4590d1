/*
 * Reads HTML text and answers with byte offsets into it: where a tag and its attributes lie, and
 * where a comment, raw text or script data stops. No state survives between calls, so the caller
 * chooses the function that fits the current position and goes on from the offset it gets. A tag
 * is read in two steps, first the state machine over its bytes and then the marking of script
 * addresses. Input that ends early is no error; the end is then the size of the text.
 */
#include "convert/html_tokenizer.hpp"

#include <array>
#include <cstring>

#include "convert/html_addresses.hpp"

namespace fq::html {

namespace {

// hashName and scanTagBytes have to use this same pair, or the hash of a scanned tag would not
// equal the hash of the same name computed elsewhere.
constexpr uint64_t kHashBasis = 1469598103934665603ull;
constexpr uint64_t kHashPrime = 1099511628211ull;

// Ends a tag name: white space, '/' or '>'.
constexpr std::array<bool, 256> kNameEnd = [] {
    std::array<bool, 256> t{};
    for (const unsigned char c : {' ', '\t', '\n', '\f', '\r', '/', '>'}) t[c] = true;
    return t;
}();

// The cast matters where char is signed: bytes from 0x80 up would otherwise become negative
// indexes.
bool endsName(char c) { return kNameEnd[static_cast<unsigned char>(c)]; }

}  // namespace

// Mixes in one byte at a time and lets the product wrap modulo 2^64. The name must be lower-cased
// already, since "SVG" and "svg" hash differently; an empty name gives kHashBasis.
uint64_t hashName(std::string_view lowerName) {
    uint64_t h = kHashBasis;
    for (const char c : lowerName) {
        h ^= static_cast<unsigned char>(c);
        h *= kHashPrime;
    }
    return h;
}

// Only text is folded, and only its ASCII letters. A capital in the second argument therefore
// never matches: "SCRIPT" equals "script" here, but not the other way round.
bool equalsIgnoreCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (toLower(text[i]) != lower[i]) return false;
    }
    return true;
}

// Relies on the marks scanTag leaves in the attributes, so it needs no text.
bool Tag::hasScriptAttribute() const {
    for (const Attribute& a : attributes) {
        if (a.runsScript()) return true;
    }
    return false;
}

// text must be the one the tag was scanned from, as the attributes hold only offsets. Of duplicate
// names the first wins, as in browsers. The pointer leads into the tag's own vector and dies when
// the tag is scanned again.
const Attribute* Tag::find(std::string_view text, std::string_view lowerName) const {
    for (const Attribute& a : attributes) {
        if (equalsIgnoreCase(text.substr(a.nameBegin, a.nameEnd - a.nameBegin), lowerName)) return &a;
    }
    return nullptr;
}

namespace {

void scanTagBytes(std::string_view text, size_t pos, Tag& tag) {
    const size_t n = text.size();
    // One Tag may serve many calls, so nothing of the previous tag may remain; end and nameHash
    // are set further down.
    tag.begin = pos;
    tag.isEnd = false;
    tag.selfClosing = false;
    tag.terminated = false;
    tag.attributes.clear();
    tag.name.clear();

    size_t i = pos + 1;
    if (i < n && text[i] == '/') {
        tag.isEnd = true;
        ++i;
    }
    const size_t nameBegin = i;
    while (i < n && !endsName(text[i])) ++i;
    // Lower-cased and hashed in one go: every tag of the text comes through here.
    tag.name.resize(i - nameBegin);
    char* lower = tag.name.data();
    uint64_t hash = kHashBasis;
    for (size_t k = nameBegin; k < i; ++k) {
        const char c = toLower(text[k]);
        *lower++ = c;
        // The same step as in hashName, so nameHash equals hashName(name) without a second pass.
        hash = (hash ^ static_cast<unsigned char>(c)) * kHashPrime;
    }
    tag.nameHash = hash;

    // BeforeName and AfterName differ in what '=' means: after a name it introduces that
    // attribute's value, before one it begins a new name.
    enum class State { BeforeName, Name, AfterName, BeforeValue, AfterQuoted, SelfClosing };
    State state = State::BeforeName;
    Attribute* attr = nullptr;

    auto startAttribute = [&](size_t at) {
        tag.attributes.emplace_back();
        // Taken anew for each attribute, because growing the vector can move the earlier ones and
        // leave an old pointer dangling.
        attr = &tag.attributes.back();
        attr->nameBegin = at;
    };
    auto finish = [&](size_t at, bool selfClosing) {
        tag.terminated = true;
        tag.selfClosing = selfClosing;
        tag.end = at + 1;
    };

    while (true) {
        // Checked before text[i] is read. terminated keeps its false from the reset, which tells
        // this end from a real '>'.
        if (i >= n) {
            tag.end = n;
            return;
        }
        const char c = text[i];
        switch (state) {
            case State::BeforeName:
                if (isSpace(c)) {
                    ++i;
                } else if (c == '/') {
                    ++i;
                    state = State::SelfClosing;
                } else if (c == '>') {
                    finish(i, false);
                    return;
                } else {
                    startAttribute(i);
                    // The Name state stops at '=', so the sign has to be stepped over here: "<a
                    // =b>" holds one attribute named "=b".
                    if (c == '=') ++i;  // a leading '=' belongs to the name
                    state = State::Name;
                }
                break;
            case State::Name: {
                while (i < n && !isSpace(text[i]) && text[i] != '/' && text[i] != '>' && text[i] != '=') ++i;
                attr->nameEnd = i;
                attr->end = i;
                // An attribute without a value gets an empty range at the end of its name, until a
                // value is found.
                attr->valueBegin = attr->valueEnd = i;
                // The prefix alone decides, so "onclick" and "ONLOAD" count, and so does any other
                // name starting with "on". The length test keeps the second letter inside the
                // name.
                attr->isEventHandler = i - attr->nameBegin >= 2 && toLower(text[attr->nameBegin]) == 'o' &&
                                       toLower(text[attr->nameBegin + 1]) == 'n';
                if (i < n && text[i] == '=') {
                    ++i;
                    state = State::BeforeValue;
                } else {
                    state = State::AfterName;
                }
                break;
            }
            // White space may stand between a name and its '=', so "a = b" is one attribute while
            // "a b" is two.
            case State::AfterName:
                if (isSpace(c)) {
                    ++i;
                } else if (c == '/') {
                    ++i;
                    state = State::SelfClosing;
                } else if (c == '=') {
                    ++i;
                    state = State::BeforeValue;
                } else if (c == '>') {
                    finish(i, false);
                    return;
                } else {
                    startAttribute(i);
                    state = State::Name;
                }
                break;
            case State::BeforeValue:
                if (isSpace(c)) {
                    ++i;
                } else if (c == '"' || c == '\'') {
                    // Only the same kind of quote closes the value; a '>' inside it does not end
                    // the tag. Without a closing quote the rest of the text belongs to the tag,
                    // which stays unterminated.
                    const void* close = std::memchr(text.data() + i + 1, c, n - i - 1);
                    if (!close) {
                        tag.end = n;
                        return;
                    }
                    const size_t q = static_cast<const char*>(close) - text.data();
                    attr->valueBegin = i + 1;
                    attr->valueEnd = q;
                    attr->end = q + 1;
                    i = q + 1;
                    state = State::AfterQuoted;
                } else if (c == '>') {
                    // The value range stays empty, but end moves past the '=' so that it counts as
                    // part of the attribute.
                    attr->end = i;  // "name=" without a value
                    finish(i, false);
                    return;
                } else {
                    // Neither '/' nor a quote ends an unquoted value: "<a href=x/>" has the value
                    // "x/" and is not self-closing.
                    attr->valueBegin = i;
                    while (i < n && !isSpace(text[i]) && text[i] != '>') ++i;
                    attr->valueEnd = attr->end = i;
                    state = State::BeforeName;
                }
                break;
            case State::AfterQuoted:
                if (isSpace(c)) {
                    ++i;
                    state = State::BeforeName;
                } else if (c == '/') {
                    ++i;
                    state = State::SelfClosing;
                } else if (c == '>') {
                    finish(i, false);
                    return;
                } else {
                    state = State::BeforeName;  // missing space: the next attribute starts here
                }
                break;
            case State::SelfClosing:
                if (c == '>') {
                    finish(i, true);
                    return;
                }
                // A '/' without '>' right after it means nothing. The character is not consumed,
                // so it can still begin an attribute.
                state = State::BeforeName;
                break;
        }
    }
}

}  // namespace

void scanTag(std::string_view text, size_t pos, Tag& tag) {
    scanTagBytes(text, pos, tag);
    markScriptAddresses(text, tag);
}

size_t commentEnd(std::string_view text, size_t pos) {
    const size_t n = text.size();
    if (pos < n && text[pos] == '>') return pos + 1;  // <!-->
    if (pos + 1 < n && text[pos] == '-' && text[pos + 1] == '>') return pos + 2;  // <!--->
    size_t q = pos;
    while (true) {
        q = text.find("--", q);
        if (q == std::string_view::npos) return n;
        // "--!>" closes a comment as well as "-->". The bounds tests let a "--" at the very end of
        // the text fall through to the next search, which finds nothing.
        if (q + 2 < n && text[q + 2] == '>') return q + 3;
        if (q + 3 < n && text[q + 2] == '!' && text[q + 3] == '>') return q + 4;
        // Moves by one, not two, because dashes can overlap: in "--->" the pair that closes starts
        // at the second dash.
        ++q;
    }
}

size_t bogusCommentEnd(std::string_view text, size_t pos) {
    // Quotes do not count here, so a '>' inside a quoted DOCTYPE identifier ends it too.
    const size_t q = text.find('>', pos);
    return q == std::string_view::npos ? text.size() : q + 1;
}

namespace {

// "</name" followed by white space, '/' or '>' at text[i].
bool isEndTagOf(std::string_view text, size_t i, std::string_view lowerName) {
    const size_t n = text.size();
    const size_t after = i + 2 + lowerName.size();
    // after < n also covers the read of text[i + 1]. A text that stops right after "</script" has
    // no end tag, since the character that must follow the name is absent.
    if (after >= n || text[i + 1] != '/') return false;
    if (!equalsIgnoreCase(text.substr(i + 2, lowerName.size()), lowerName)) return false;
    const char c = text[after];
    return isSpace(c) || c == '/' || c == '>';
}

}  // namespace

// Hops from one '<' to the next and lets isEndTagOf decide, so with "title" a "</titles>" is
// passed over. The result is the '<' itself, from where scanTag can read the end tag.
size_t rawTextEnd(std::string_view text, size_t pos, std::string_view lowerName) {
    const size_t n = text.size();
    size_t i = pos;
    while (i < n) {
        const void* lt = std::memchr(text.data() + i, '<', n - i);
        if (!lt) return n;
        i = static_cast<const char*>(lt) - text.data();
        if (isEndTagOf(text, i, lowerName)) return i;
        ++i;
    }
    return n;
}

// After "<!--" the script is escaped: an end tag still closes it, but "<script" enters double
// escaping, where "</script>" only leads back. In "<!--<script></script>--></script>" the end tag
// at 12 is therefore passed over and the result is 24.
size_t scriptDataEnd(std::string_view text, size_t pos) {
    enum class S { Data, Escaped, EscDash, EscDashDash, DblStart, Dbl, DblDash, DblDashDash, DblEnd };
    static constexpr std::string_view kScript = "script";
    const size_t n = text.size();
    S s = S::Data;
    size_t matched = 0;  // letters of the temporary buffer, while it still spells "script"
    bool overlong = false;
    size_t i = pos;
    // overlong is set by the first letter that departs from "script" or comes after its six, and
    // stays set: "scripts" fails by it, "scr" by its count of 3.
    auto bufferIsScript = [&] { return !overlong && matched == kScript.size(); };
    auto appendLetter = [&](char c) {
        if (!overlong && matched < kScript.size() && toLower(c) == kScript[matched]) {
            ++matched;
        } else {
            overlong = true;
        }
    };

    while (i < n) {
        const char c = text[i];
        switch (s) {
            case S::Data: {
                const void* lt = std::memchr(text.data() + i, '<', n - i);
                if (!lt) return n;
                i = static_cast<const char*>(lt) - text.data();
                if (isEndTagOf(text, i, kScript)) return i;
                // compare cuts the range at the end of the text, so fewer than four remaining
                // bytes simply do not match.
                if (text.compare(i, 4, "<!--") == 0) {
                    i += 4;
                    // The two dashes of "<!--" already count towards a closing "-->", so "<!-->"
                    // goes straight back to Data.
                    s = S::EscDashDash;
                } else {
                    ++i;
                }
                break;
            }
            case S::Escaped:
            case S::EscDash:
            case S::EscDashDash:
                if (c == '-') {
                    // Further dashes stay in the dash-dash state, so "--->" closes like "-->".
                    s = s == S::Escaped ? S::EscDash : S::EscDashDash;
                    ++i;
                } else if (c == '<') {
                    if (isEndTagOf(text, i, kScript)) return i;
                    ++i;
                    // The letter is left for DblStart, which has to see the whole name; the buffer
                    // is emptied first because an earlier name may have filled it.
                    if (i < n && isAlpha(text[i])) {
                        matched = 0;
                        overlong = false;
                        s = S::DblStart;
                    } else {
                        s = S::Escaped;  // the next character is taken again in the escaped state
                    }
                } else if (c == '>' && s == S::EscDashDash) {
                    s = S::Data;
                    ++i;
                } else {
                    s = S::Escaped;
                    ++i;
                }
                break;
            case S::DblStart:
            case S::DblEnd: {
                // A tag name after "<" or "</": "script" crosses into or out of double escaping.
                const S before = s == S::DblStart ? S::Escaped : S::Dbl;
                const S across = s == S::DblStart ? S::Dbl : S::Escaped;
                if (isSpace(c) || c == '/' || c == '>') {
                    // The name must be complete before it counts: in escaped text "<script>"
                    // crosses into double escaping, while "<scripts>" returns to where it came
                    // from.
                    s = bufferIsScript() ? across : before;
                    ++i;
                } else if (isAlpha(c)) {
                    appendLetter(c);
                    ++i;
                } else {
                    // The character is not consumed, so a '-' or '<' straight after the name still
                    // gets its own treatment.
                    s = before;
                }
                break;
            }
            // No branch here returns: an end tag cannot finish the script from double escaping. It
            // has to get back to Escaped through DblEnd, or to Data through "-->".
            case S::Dbl:
            case S::DblDash:
            case S::DblDashDash:
                if (c == '-') {
                    s = s == S::Dbl ? S::DblDash : S::DblDashDash;
                    ++i;
                } else if (c == '<') {
                    ++i;
                    if (i < n && text[i] == '/') {
                        ++i;
                        matched = 0;
                        overlong = false;
                        s = S::DblEnd;
                    } else {
                        s = S::Dbl;
                    }
                } else if (c == '>' && s == S::DblDashDash) {
                    s = S::Data;
                    ++i;
                } else {
                    s = S::Dbl;
                    ++i;
                }
                break;
        }
    }
    return n;
}

}  // namespace fq::html
