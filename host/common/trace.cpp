/*
 * Writes timed marks to standard error; the switch and the time origin are function statics, fixed
 * by the first call that reaches them.
 */
#include "common/trace.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fq {

void traceMark(std::string_view what) {
    static const bool on = [] {
        const char* v = std::getenv("FOLIOQUILL_TRACE");
        return v && std::strcmp(v, "1") == 0;
    }();
    if (!on) return;
    static const auto origin = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin).count();
    // The view may lack a closing null byte, so its size bounds the print.
    std::fprintf(stderr, "trace %8.1f %.*s\n", ms, static_cast<int>(what.size()), what.data());
}

}  // namespace fq
