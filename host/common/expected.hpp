// A value or an error text: how host operations report failure without throwing.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace fq {

struct Unexpected {
    std::string text;
};

inline Unexpected fail(std::string text) { return Unexpected{std::move(text)}; }

template <class T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected err) : v_(std::in_place_index<1>, std::move(err.text)) {}
    template <class U>
        requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Unexpected> &&
                 !std::is_same_v<std::decay_t<U>, Expected>)
    Expected(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}

    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const std::string& error() const { return std::get<1>(v_); }

private:
    std::variant<T, std::string> v_;
};

template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Unexpected err) : err_(std::move(err.text)), ok_(false) {}

    bool has_value() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return err_; }

private:
    std::string err_;
    bool ok_ = true;
};

using Status = Expected<void>;

}  // namespace fq
