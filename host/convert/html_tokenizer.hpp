// Byte-exact scanning of HTML by the rules of the HTML5 tokenizer: where a tag,
// a comment or a run of raw text ends, and where each attribute sits. Nothing is
// decoded or copied except tag names, so callers can cut byte ranges safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fq::html {

// The input stream turns CR into LF before tokenising, so CR counts as white space.
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
inline bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

struct Attribute {
    size_t nameBegin = 0;
    size_t nameEnd = 0;
    size_t valueBegin = 0;  // inside the quotes for a quoted value
    size_t valueEnd = 0;
    size_t end = 0;  // just past the value (or the name when there is none)
    bool isEventHandler = false;  // name begins with "on" in any letter case
    bool isScriptAddress = false; // see markScriptAddresses
    bool runsScript() const { return isEventHandler || isScriptAddress; }
};

struct Tag {
    size_t begin = 0;  // the '<'
    size_t end = 0;    // just past the '>', or the text's size when the input ends inside the tag
    bool isEnd = false;
    bool selfClosing = false;
    bool terminated = false;  // false: the input ended inside the tag, so browsers drop it
    std::string name;         // lower-cased
    uint64_t nameHash = 0;
    std::vector<Attribute> attributes;

    bool hasScriptAttribute() const;  // any attribute that runsScript()
    const Attribute* find(std::string_view text, std::string_view lowerName) const;
};

uint64_t hashName(std::string_view lowerName);

// text[pos] is '<' followed by an ASCII letter, or "</" followed by one.
// Attributes that run script are marked (handlers and script addresses).
void scanTag(std::string_view text, size_t pos, Tag& tag);

// pos is just past "<!--"; returns the position after the comment (or text.size()).
size_t commentEnd(std::string_view text, size_t pos);
// A bogus comment or DOCTYPE: ends after the first '>' at or after pos.
size_t bogusCommentEnd(std::string_view text, size_t pos);
// RCDATA and RAWTEXT: the '<' of the first "</name" followed by white space,
// '/' or '>' at or after pos, or text.size().
size_t rawTextEnd(std::string_view text, size_t pos, std::string_view lowerName);
// The same for script data, with its escaped and double-escaped states.
size_t scriptDataEnd(std::string_view text, size_t pos);

bool equalsIgnoreCase(std::string_view text, std::string_view lower);

}  // namespace fq::html
