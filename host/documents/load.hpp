// Loading a document into its record, and the modification-time query.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "convert/document_reader.hpp"
#include "convert/markdown_worker.hpp"
#include "core/file_info.hpp"

namespace fq {

inline constexpr int64_t kMaxTextBytes = 8 * 1024 * 1024;

// path must already be cleaned by cleanAbs. Markdown that the renderer
// cannot show has no html and the renderer's error as its notice. Word text
// and picture details come from reader.
Expected<FileInfo> loadFile(const std::string& path, const MarkdownRenderer& renderer = MarkdownRenderer::inProcess(),
                            const DocumentReader& reader = DocumentReader::inProcess());

// The modification time of path as modString gives it; "" when it cannot be read.
std::string modOf(const std::string& path);

}  // namespace fq
