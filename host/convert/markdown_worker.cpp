/*
 * Renders Markdown by sending the folder and text in one frame to a pooled helper process, and
 * turns each way that can fail into its own message.
 */
#include "convert/markdown_worker.hpp"

#include <vector>

#include "common/helper_process.hpp"
#include "core/helpers.hpp"
#include "core/paths.hpp"

namespace fq {

// The pool is built from the member, as the parameter has been moved from by then; this relies on
// worker_ being declared before pool_.
MarkdownRenderer::MarkdownRenderer(std::string worker, int deadlineMs)
    : worker_(std::move(worker)),
      deadlineMs_(deadlineMs),
      pool_(std::make_shared<HelperPool>(worker_, std::vector<std::string>{"folioquill-render"})) {}

std::string renderRequest(std::string_view folder, std::string_view markdown) {
    std::string out = frameLength(folder.size()).substr(0, 4);
    out.append(folder);
    out.append(markdown);
    return out;
}

Expected<std::string> MarkdownRenderer::render(std::string_view markdown, std::string_view folder) const {
    if (local_) return local_(markdown, folder);
    if (worker_.empty()) return fail(std::string("could not start the Markdown renderer: no helper was named"));
    auto answer = pool_->ask(renderRequest(folder, markdown), deadlineMs_);
    // Only the "spawn " prefix separates a helper that never started from one that stopped midway,
    // so this test must come before the general error below.
    if (!answer && answer.error().starts_with("spawn ")) {
        return fail("could not start the Markdown renderer: " +
                    (isRunnableFile(worker_) ? answer.error() : missingHelperText(baseName(worker_))));
    }
    if (!answer) return fail(kRendererStopped);
    if (!*answer) return fail(kTooComplex);
    return std::move(**answer);
}

}  // namespace fq
