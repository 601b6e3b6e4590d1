// The text of a failed system call, naming the file: "open /a/b: Permission denied".
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace fq {

inline std::string osError(std::string_view op, std::string_view path, int err) {
    std::string out(op);
    out += ' ';
    out += path;
    out += ": ";
    out += std::system_category().message(err);
    return out;
}

}  // namespace fq
