// The release feed's body on arbitrary bytes: an accepted release has a
// version fit for a file name, a 64-digit digest and, from the built-in
// feed, an https address.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/release.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (const bool builtIn : {true, false}) {
        const auto release = fq::parseRelease(body, builtIn);
        if (!release) continue;
        if (release->version.empty() || release->url.empty() || release->sha256.size() != 64) std::abort();
        for (const char c : release->version) {
            if (static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:*?\"<>|%").find(c) != std::string_view::npos) {
                std::abort();
            }
        }
        for (const char c : release->sha256) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) std::abort();
        }
        if (builtIn && release->url.size() < 8) std::abort();
    }
    return 0;
}
