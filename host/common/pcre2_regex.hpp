// A PCRE2 pattern in byte mode, compiled once and JIT-compiled where the
// machine allows. Byte mode: an ASCII pattern then never splits a UTF-8
// sequence, and invalid UTF-8 in a subject cannot stop a search.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include "common/expected.hpp"

namespace fq {

class Pcre2Regex {
    struct CodeFree {
        void operator()(pcre2_code* c) const { pcre2_code_free(c); }
    };
    struct MatchDataFree {
        void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
    };

public:
    explicit Pcre2Regex(const char* pattern);

    bool compiled() const { return code_ != nullptr; }

    // The matches in one subject, left to right, never overlapping; the
    // subject must outlive them.
    class Matches {
    public:
        // Moves to the next match. False at the end, or when the engine
        // failed, and then error() says why.
        bool next();
        size_t begin() const { return ovector_[0]; }
        size_t end() const { return ovector_[1]; }
        // Group n of the current match (0: the whole match); "" when unset.
        std::string_view group(size_t n) const;
        const std::string& error() const { return error_; }

    private:
        friend class Pcre2Regex;
        Matches(const Pcre2Regex& regex, std::string_view subject, pcre2_match_data* data);

        const Pcre2Regex* regex_;
        std::string_view subject_;
        std::unique_ptr<pcre2_match_data, MatchDataFree> data_;
        const PCRE2_SIZE* ovector_;
        size_t pos_ = 0;
        bool done_ = false;
        std::string error_;
    };

    // Errors: "could not compile a pattern", "out of memory".
    Expected<Matches> matches(std::string_view subject) const;

    // text with every match replaced by `with`; the engine's text on failure.
    Expected<std::string> replaceAll(std::string_view text, std::string_view with) const;

private:
    std::unique_ptr<pcre2_code, CodeFree> code_;
    bool jit_ = false;
};

}  // namespace fq
