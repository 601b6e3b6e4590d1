#include "convert/markdown_worker.hpp"

#include <mutex>
#include <vector>

#include "common/helper_process.hpp"
#include "convert/markdown.hpp"
#include "core/helpers.hpp"
#include "core/paths.hpp"

namespace fq {

// Idle helpers; a call takes one out, or starts one, and puts it back after.
struct MarkdownRenderer::Pool {
    std::mutex mutex;
    std::vector<HelperProcess> idle;
};

MarkdownRenderer::MarkdownRenderer(std::string worker, int deadlineMs)
    : worker_(std::move(worker)), deadlineMs_(deadlineMs), pool_(std::make_shared<Pool>()) {}

std::string renderRequest(std::string_view folder, std::string_view markdown) {
    std::string out = frameLength(folder.size()).substr(0, 4);
    out.append(folder);
    out.append(markdown);
    return out;
}

Expected<std::string> MarkdownRenderer::render(std::string_view markdown, std::string_view folder) const {
    if (worker_.empty()) return renderMarkdown(markdown, folder);
    std::optional<HelperProcess> helper;
    {
        std::lock_guard lock(pool_->mutex);
        if (!pool_->idle.empty()) {
            helper.emplace(std::move(pool_->idle.back()));
            pool_->idle.pop_back();
        }
    }
    if (!helper) {
        auto started = HelperProcess::start(worker_, {"folioquill-render"});
        if (!started) {
            return fail("could not start the Markdown renderer: " +
                        (isRunnableFile(worker_) ? started.error() : missingHelperText(baseName(worker_))));
        }
        helper.emplace(std::move(*started));
    }
    auto answer = helper->ask(renderRequest(folder, markdown), deadlineMs_);
    if (!answer) return fail(kRendererStopped);
    if (!*answer) return fail(kTooComplex);
    if (helper->usable()) {
        std::lock_guard lock(pool_->mutex);
        pool_->idle.push_back(std::move(*helper));
    }
    return std::move(**answer);
}

}  // namespace fq
