// The pieces of docxText, open to the tests and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

// A member can claim any size, so the bound is counted while decompressing.
inline constexpr uint64_t kMaxDocumentXmlBytes = uint64_t{256} << 20;

// docxText with the bound on the decompressed word/document.xml given.
Expected<std::string> docxText(const std::string& path, uint64_t maxXmlBytes);

// word/document.xml to plain text: tabs, cell ends, paragraph ends and breaks
// replaced, every other tag dropped, references decoded, blank lines squeezed.
// Fails only when a pattern cannot be run to the end.
Expected<std::string> documentXmlToText(std::string_view xml);
// The same, using the caller's buffer as scratch space (its bytes are overwritten).
Expected<std::string> documentXmlToTextInPlace(char* xml, size_t size);

// The same result by running each replacement over the whole text in turn;
// documentXmlToText falls back to it for text with a "<" inside a tag.
Expected<std::string> documentXmlToTextStepwise(std::string_view xml);

// Splits at line feeds, trims spaces and tabs from line ends, drops leading
// blank lines and keeps one empty line for each run of blank lines.
std::string squeezeBlankLines(std::string_view text);
void squeezeBlankLinesInPlace(std::string& text);

}  // namespace fq
