// folioquill-ocr PICTURE: the text in the picture as JSON on standard output.
// Started by folioquill with OMP_THREAD_LIMIT=1; a failure is written as
// {"error": ...} with exit status 0, so only a broken worker exits otherwise.
#include <cstdio>
#include <string>
#include <sys/resource.h>

#include "ocr/recognise.hpp"

namespace {

// Pictures are never refused for their size, and most formats are decoded
// whole before they are reduced. A picture that would need more than this
// fails with its decoder's out-of-memory error rather than pressing the
// machine (a 60000 x 60000 PNG of 0.5 MB asks GdkPixbuf for 10.8 GB).
constexpr rlim_t kAddressSpace = rlim_t{4} << 30;

void boundMemory() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0) return;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= kAddressSpace) return;
    limit.rlim_cur = kAddressSpace;
    (void)::setrlimit(RLIMIT_AS, &limit);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: folioquill-ocr PICTURE\n", stderr);
        return 2;
    }
    boundMemory();
    const std::string answer = fq::ocr::recognise(argv[1]);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
