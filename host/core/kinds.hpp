// The fixed table of the file kinds the program knows; every decision that
// depends on a file's type goes through it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct FileType {
    std::string_view ext;       // ".md"
    std::string_view kind;      // one of the nine kind names
    std::string_view label;     // "Markdown"
    std::string_view category;  // "Documents"
    std::string_view lang;      // highlight.js language, may be empty
};

// The 93 rows in table order.
std::span<const FileType> fileTypes();

// Lower-cased text from the last dot of the last element, dot included; "" without one.
std::string extOf(std::string_view path);

// The row for an extension such as ".md", or nullptr.
const FileType* typeByExt(std::string_view ext);

// The row's kind, or "other".
std::string_view kindOf(std::string_view path);

// md, text and html: read as text, editable and savable.
bool isEditableKind(std::string_view kind);

// "*.ext" for every row whose kind is among kinds, in table order.
std::vector<std::string> dialogPatterns(std::span<const std::string_view> kinds);

}  // namespace fq
