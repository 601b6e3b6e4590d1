/*
 * Writes a failed call's message on first reading and keeps it in the mutable text_, so errors
 * nobody reads cost no formatting.
 */
#include "common/error.hpp"

#include <system_error>

namespace fq {

const std::string& Error::text() const {
    if (text_.empty() && code_ != 0) text_ = osError(op_, path_, code_);
    return text_;
}

std::string osError(std::string_view op, std::string_view path, int code) {
    std::string out(op);
    out += ' ';
    out += path;
    out += ": ";
    out += std::system_category().message(code);
    return out;
}

}  // namespace fq
