// The readers that parse in this process, kept apart so that only programs
// linking the parsers library (the helpers, the tests, the benchmarks) can
// make them.
#include "convert/docx.hpp"
#include "convert/document_reader.hpp"
#include "convert/exif.hpp"
#include "convert/markdown.hpp"
#include "convert/markdown_worker.hpp"

namespace fq {

MarkdownRenderer MarkdownRenderer::inProcess() {
    MarkdownRenderer renderer;
    renderer.local_ = [](std::string_view markdown, std::string_view folder) { return renderMarkdown(markdown, folder); };
    return renderer;
}

DocumentReader DocumentReader::inProcess() {
    static const Local local{&readExif, &docxText, &makePicturePreview, &decodePicturePixels};
    DocumentReader reader;
    reader.local_ = &local;
    return reader;
}

}  // namespace fq
