// The cost of rendering Markdown in the helper program (which gives the
// deadline and keeps parser faults out of the window) against rendering in
// this process: the added milliseconds per call for a small document, and
// the ratio for a 100 KB one. Medians of alternating rounds.
//   bench_render_worker [helper]
//   bench_render_worker --in-process-ms FILE: the median in-process time of
//     FILE alone, the last line (bench/editing.mjs's reference)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_support.hpp"
#include "convert/markdown_worker.hpp"

using namespace fq;

namespace {

std::string document(size_t bytes) {
    std::string md;
    for (int i = 0; md.size() < bytes; ++i) {
        md += "## Section " + std::to_string(i) + "\n\nSome *emphasis*, `code`, a [link](other.md) and a list:\n\n";
        md += "- one\n- two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n";
    }
    md.resize(bytes);
    return md;
}

void compare(const char* what, const std::string& md, const MarkdownRenderer& worker, int rounds) {
    const MarkdownRenderer inProcess = MarkdownRenderer::inProcess();
    auto r = bench::alternate(
        rounds, [&] { (void)worker.render(md, "/tmp"); }, [&] { (void)inProcess.render(md, "/tmp"); });
    const double w = bench::median(r.first) * 1000;
    const double p = bench::median(r.second) * 1000;
    std::printf("%-16s helper %8.3f ms   in process %8.3f ms   added %6.3f ms   ratio %.2fx\n", what, w, p, w - p,
                w / p);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--in-process-ms") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string md = text.str();
        const MarkdownRenderer inProcess = MarkdownRenderer::inProcess();
        (void)inProcess.render(md, "/tmp");
        std::printf("%.3f\n", bench::medianSeconds(15, [&] { (void)inProcess.render(md, "/tmp"); }) * 1000);
        return 0;
    }
    const std::string helper = argc > 1 ? argv[1] : FQ_RENDER_WORKER;
    const MarkdownRenderer worker(helper);
    std::printf("helper: %s\n", helper.c_str());
    compare("1 KB document", document(1024), worker, 200);
    compare("10 KB document", document(10 * 1024), worker, 100);
    compare("100 KB document", document(100 * 1024), worker, 50);
    return 0;
}
