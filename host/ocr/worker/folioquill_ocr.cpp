// folioquill-ocr PICTURE: the text in the picture as JSON on standard output.
// Started by folioquill with OMP_THREAD_LIMIT=1; a failure is written as
// {"error": ...} with exit status 0, so only a broken worker exits otherwise.
#include <cstdio>
#include <string>

#include "ocr/recognise.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: folioquill-ocr PICTURE\n", stderr);
        return 2;
    }
    const std::string answer = fq::ocr::recognise(argv[1]);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
