// A value or an error: how host operations report failure without throwing.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "common/error.hpp"

namespace fq {

// Marks an error on its way into an Expected. Having no value type, one fail() result converts to
// an Expected of any T.
struct Unexpected {
    Error error;
};

inline Unexpected fail(std::string text) { return Unexpected{Error(std::move(text))}; }
inline Unexpected fail(Error error) { return Unexpected{std::move(error)}; }
// A failed system call; errno must be passed as it was right after the call.
inline Unexpected failSystem(const char* op, std::string path, int code) {
    return Unexpected{Error::fromSystem(op, std::move(path), code)};
}

template <class T>
class [[nodiscard]] Expected {
public:
    // The alternatives are chosen by index, not by type, so a value stays distinct from the error
    // even where T converts to Error.
    Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected err) : v_(std::in_place_index<1>, std::move(err.error)) {}
    // Lets a function return something T can be built from, such as a literal for
    // Expected<std::string>, which would otherwise need two user-defined conversions. The
    // exclusions leave Unexpected to the error constructor and Expected itself to copy and move.
    template <class U>
        requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Unexpected> &&
                 !std::is_same_v<std::decay_t<U>, Expected>)
    Expected(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}

    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    // Test for success first: on a failure std::get throws std::bad_variant_access, and cause()
    // and error() do the same on a value.
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const std::string& error() const { return cause().text(); }
    const Error& cause() const { return std::get<1>(v_); }
    // Moves out the whole Error, so operation, path and errno survive the passage through several
    // callers.
    Error&& takeError() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, Error> v_;
};

// A variant cannot hold void, so success is a flag beside an Error. A default-made Status is a
// success, and its error() is then the empty text.
template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Unexpected err) : err_(std::move(err.error)), ok_(false) {}

    bool has_value() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return err_.text(); }
    const Error& cause() const { return err_; }
    Error&& takeError() && { return std::move(err_); }

private:
    Error err_{std::string()};
    bool ok_ = true;
};

using Status = Expected<void>;

namespace detail {
// Returns by value on purpose: TRY's result variable ends with its block, and a reference into it
// would dangle.
template <class T>
T tryValue(Expected<T>&& e) {
    return std::move(e).value();
}
// Gives TRY on a Status the type void, so it stands as a plain statement.
inline void tryValue(Expected<void>&&) {}
}  // namespace detail

}  // namespace fq

// Evaluates an Expected; on failure returns its error from the enclosing
// function, otherwise yields the value (nothing for a Status).
#define TRY(...)                                                                         \
    ({                                                                                   \
        auto&& fq_try_result_ = (__VA_ARGS__);                                           \
        if (!fq_try_result_) return ::fq::Unexpected{std::move(fq_try_result_).takeError()}; \
        ::fq::detail::tryValue(std::move(fq_try_result_));                               \
    })
