// Markdown rendered by the helper program folioquill-render, with a
// deadline: the parser is quadratic on some inputs, and a fault inside it
// stays in the helper. Helpers stay running between calls (starting one
// costs more than a small render); one per call running at once, each
// killed and replaced when it misses the deadline.
//
// The helper's request frame: the folder's length as 4 bytes little-endian,
// the folder, then the Markdown; its answer frame: exactly what
// renderMarkdown gives (see common/helper_process.hpp for frames).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "common/helper_process.hpp"

namespace fq {

inline constexpr int kRenderDeadlineMs = 2000;
inline constexpr const char* kTooComplex =
    "this document is too complex to show formatted; it is shown as plain text";
inline constexpr const char* kRendererStopped =
    "the Markdown renderer stopped on this document; it is shown as plain text";

class MarkdownRenderer {
public:
    // Copies share their helpers. Without a worker every render fails with
    // "could not start the Markdown renderer: no helper was named".
    explicit MarkdownRenderer(std::string worker = {}, int deadlineMs = kRenderDeadlineMs);
    // Renders in this process, without a deadline: the tests' and benchmarks'
    // reference. Only programs that link the parsers library have it; the
    // program itself does not.
    static MarkdownRenderer inProcess();

    // Errors: kTooComplex past the deadline, kRendererStopped when the helper
    // ends without an answer, and "could not start the Markdown renderer: "
    // with the reason (missingHelperText when the helper is not there). Safe from any thread.
    Expected<std::string> render(std::string_view markdown, std::string_view folder) const;

    const std::string& worker() const { return worker_; }

private:
    std::string worker_;
    std::string (*local_)(std::string_view markdown, std::string_view folder) = nullptr;
    int deadlineMs_;
    std::shared_ptr<HelperPool> pool_;
};

// The request frame's body for a folder and a text.
std::string renderRequest(std::string_view folder, std::string_view markdown);

}  // namespace fq
