/*
 * Trims the build's version text once, on the first call, and then hands out the same string; the
 * language makes that first call safe between threads.
 */
#include "shell/version.hpp"

#include <string_view>

namespace fq {

const std::string& versionText() {
    static const std::string text = [] {
        std::string_view v = FQ_VERSION_RAW;
        const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
        while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
        while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
        return std::string(v);
    }();
    return text;
}

}  // namespace fq
