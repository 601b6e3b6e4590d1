// folioquill-render: renders Markdown for the program, one request after
// another, until its input ends (see convert/markdown_worker.hpp for the
// frames). The program runs it as a child so that a slow or faulty parse
// never reaches the window; it is confined before it reads a request.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/helper_process.hpp"
#include "convert/markdown.hpp"
#include "sandbox/confine.hpp"

int main() {
    // A runaway parse fails here instead of swapping the machine.
    auto confined = fq::sandbox::confine({.addressSpaceBytes = 2ull << 30});
    if (!confined) {
        std::fprintf(stderr, "folioquill-render: could not confine itself: %s\n", confined.error().c_str());
        return 4;
    }
    if (!confined->landlock) std::fprintf(stderr, "folioquill-render: %s\n", confined->landlockMissing.c_str());
    return fq::serveRequests(uint64_t{64} << 20, [](std::string_view body) -> std::optional<std::string> {
        if (body.size() < 4) return std::nullopt;
        const uint64_t folderSize = fq::readFrameLength((std::string(body.substr(0, 4)) + std::string(4, '\0')).data());
        if (folderSize > body.size() - 4) return std::nullopt;
        (void)fq::sandbox::limitNextCpu(30);
        return fq::renderMarkdown(body.substr(4 + folderSize), body.substr(4, folderSize));
    });
}
