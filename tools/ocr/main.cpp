// folioquill-ocr < PICTURE: the text in the picture on its standard input (the
// file itself, opened by folioquill) as JSON on standard output. Started by
// folioquill with OMP_THREAD_LIMIT=1; a failure is written as {"error": ...}
// with exit status 0, so only a broken worker exits otherwise. It confines
// itself before reading a byte: a picture that takes over a decoder finds no
// files but the system's and the language data, no network, no other program.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "ocr/languages.hpp"
#include "ocr/recognise.hpp"
#include "sandbox/confine.hpp"

namespace {

// Pictures are never refused for their size, and most formats are decoded
// whole before they are reduced. A picture that would need more than this
// fails with its decoder's out-of-memory error rather than pressing the
// machine (a 60000 x 60000 PNG of 0.5 MB asks GdkPixbuf for 10.8 GB).
constexpr unsigned long long kAddressSpace = 4ull << 30;
// The file itself is held whole while it is decoded.
constexpr size_t kMaxFileBytes = size_t{1} << 30;

int answer(const std::string& json) {
    std::fwrite(json.data(), 1, json.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

std::string errorJson(const std::string& text) {
    std::string out = "{\"error\":\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"}";
}

}  // namespace

int main(int argc, char**) {
    if (argc != 1) {
        std::fputs("usage: folioquill-ocr < PICTURE\n", stderr);
        return 2;
    }
    fq::sandbox::ConfineOptions options;
    options.readOnly.push_back(fq::ocr::tessdataFolder(std::getenv("TESSDATA_PREFIX")));
    options.addressSpaceBytes = kAddressSpace;
    auto confined = fq::sandbox::confine(options);
    if (!confined) {
        std::fprintf(stderr, "folioquill-ocr: could not confine itself: %s\n", confined.error().c_str());
        return 4;
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return answer(errorJson(std::string("the picture could not be read: ") + std::strerror(errno)));
        }
        if (bytes.size() + static_cast<size_t>(n) > kMaxFileBytes) return answer(errorJson("the picture is larger than 1 GB"));
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return answer(fq::ocr::recognise(bytes));
}
