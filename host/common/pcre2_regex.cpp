/*
 * Wraps compiling, searching and replacing with PCRE2. The constructor does not report a bad
 * pattern; matches does, and it otherwise hands out a Matches whose next steps through the
 * subject. replaceAll is built on that same walk. A Matches points back to its regex, so the regex
 * must stay alive and in place meanwhile.
 */
#include "common/pcre2_regex.hpp"

namespace fq {

Pcre2Regex::Pcre2Regex(const char* pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_.reset(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr));
    // A failed JIT compile is no error: jit_ stays false and next uses the interpreting matcher.
    if (code_) jit_ = pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0;
}

// ovector_ points into the block that data_ owns; moving a Matches moves the pointer but not the
// block, so it stays valid.
Pcre2Regex::Matches::Matches(const Pcre2Regex& regex, std::string_view subject, pcre2_match_data* data)
    : regex_(&regex), subject_(subject), data_(data), ovector_(pcre2_get_ovector_pointer(data)) {}

bool Pcre2Regex::Matches::next() {
    // pos_ equal to the size is still searched, since an empty match can sit at the very end.
    // After one there pos_ is size + 1, which stops the walk.
    if (done_ || pos_ > subject_.size()) return false;
    pcre2_code* code = regex_->code_.get();
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(subject_.data());
    const int rc = regex_->jit_ ? pcre2_jit_match(code, subject, subject_.size(), pos_, 0, data_.get(), nullptr)
                                : pcre2_match(code, subject, subject_.size(), pos_, 0, data_.get(), nullptr);
    if (rc < 0) {
        done_ = true;
        if (rc != PCRE2_ERROR_NOMATCH) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(rc, message, sizeof message);
            error_ = reinterpret_cast<const char*>(message);
        }
        return false;
    }
    pos_ = end() > begin() ? end() : begin() + 1;  // an empty match must not stop the search where it is
    return true;
}

std::string_view Pcre2Regex::Matches::group(size_t n) const {
    if (n >= pcre2_get_ovector_count(data_.get())) return {};
    // Each group has two slots, start and end: group 1 uses 2 and 3.
    const PCRE2_SIZE from = ovector_[2 * n];
    const PCRE2_SIZE to = ovector_[2 * n + 1];
    if (from == PCRE2_UNSET || to < from) return {};
    return subject_.substr(from, to - from);
}

Expected<Pcre2Regex::Matches> Pcre2Regex::matches(std::string_view subject) const {
    if (!code_) return fail("could not compile a pattern");
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_.get(), nullptr);
    if (!data) return fail("out of memory");
    return Matches(*this, subject, data);
}

Expected<std::string> Pcre2Regex::replaceAll(std::string_view text, std::string_view with) const {
    auto found = matches(text);
    if (!found) return fail(found.error());
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (found->next()) {
        // pos follows the match's end, not the search position, so a byte stepped over after an
        // empty match is still copied: an empty pattern on "ab" with "-" gives "-a-b-". The
        // replacement is inserted literally, without group references.
        out.append(text, pos, found->begin() - pos);
        out.append(with);
        pos = found->end();
    }
    if (!found->error().empty()) return fail(found->error());
    out.append(text.substr(pos));
    return out;
}

}  // namespace fq
