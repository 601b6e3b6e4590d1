/*
 * Formats a file's modification time as UTC text; the stat overload passes on st_mtim.
 */
#include "core/file_info.hpp"

#include <cstdio>
#include <ctime>

namespace fq {

std::string modString(const struct timespec& mtime) {
    // Normalise so the fraction is always in [0, 1 s), also before 1970.
    time_t sec = mtime.tv_sec + mtime.tv_nsec / 1000000000;
    long nsec = mtime.tv_nsec % 1000000000;
    // With tv_sec 0 and tv_nsec -500000000, this gives 500000000 and second -1.
    if (nsec < 0) {
        nsec += 1000000000;
        --sec;
    }
    struct tm tm {};
    // A time gmtime_r cannot convert gives an empty string.
    if (!gmtime_r(&sec, &tm)) return {};
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string out(buf, static_cast<size_t>(n));
    if (nsec != 0) {
        // Holds the dot and nine digits; 500000000 is written as ".500000000" and cut to ".5".
        char frac[16];
        n = std::snprintf(frac, sizeof frac, ".%09ld", nsec);
        while (n > 1 && frac[n - 1] == '0') --n;
        out.append(frac, static_cast<size_t>(n));
    }
    out.push_back('Z');
    return out;
}

std::string modString(const struct stat& st) { return modString(st.st_mtim); }

}  // namespace fq
