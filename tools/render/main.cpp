// folioquill-render: renders Markdown for the program, one request after
// another, until its input ends (see convert/markdown_worker.hpp for the
// frames). The program runs it as a child so that a slow or faulty parse
// never reaches the window.
#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "common/helper_process.hpp"
#include "convert/markdown.hpp"

namespace {

// false at the end of the input or on a read error.
bool readExactly(std::string& out, size_t size) {
    out.resize(size);
    size_t used = 0;
    while (used < size) {
        const ssize_t n = read(0, out.data() + used, size - used);
        if (n <= 0) return false;
        used += static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int main() {
    // A runaway parse fails here instead of swapping the machine.
    const rlim_t limit = rlim_t{2} << 30;
    const struct rlimit as{limit, limit};
    setrlimit(RLIMIT_AS, &as);

    std::string head;
    std::string body;
    while (readExactly(head, 8)) {
        const uint64_t size = fq::readFrameLength(head.data());
        if (size < 4 || size > (uint64_t{64} << 20) || !readExactly(body, size)) return 2;
        const uint64_t folderSize = fq::readFrameLength((std::string(body, 0, 4) + std::string(4, '\0')).data());
        if (folderSize > size - 4) return 2;
        const std::string_view text(body);
        const std::string html = fq::renderMarkdown(text.substr(4 + folderSize), text.substr(4, folderSize));
        if (!writeAll(fq::frameLength(html.size()) + html)) return 3;
    }
    return 0;
}
