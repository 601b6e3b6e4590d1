// What went wrong: a designed text, or a failed system call kept as its
// operation, path and errno, whose text is written only when read, in the one
// form every message uses: "open /a/b: Permission denied".
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace fq {

class Error {
public:
    explicit Error(std::string text) : text_(std::move(text)) {}

    // op names the call and must be a string literal.
    static Error fromSystem(const char* op, std::string path, int code) {
        Error e;
        e.op_ = op;
        e.path_ = std::move(path);
        e.code_ = code;
        return e;
    }

    // The message as the page and the user read it.
    const std::string& text() const;
    // The failed call ("open", "rename", ...), "" for a designed text.
    std::string_view op() const { return op_ ? op_ : ""; }
    const std::string& path() const { return path_; }
    // errno of the failed call, 0 for a designed text.
    int code() const { return code_; }

private:
    Error() = default;

    mutable std::string text_;
    const char* op_ = nullptr;
    std::string path_;
    int code_ = 0;
};

// The text of a failed call without keeping the error: "op path: reason".
std::string osError(std::string_view op, std::string_view path, int code);

}  // namespace fq
