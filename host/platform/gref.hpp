// Owners for GLib objects: GRef<T> holds one reference of a GObject;
// GOwned<T, free> holds a boxed value or string with its own release function.
#pragma once

#include <glib-object.h>
#include <memory>
#include <utility>

namespace fq {

template <class T>
class GRef {
public:
    GRef() = default;
    // Takes over a reference the caller owns (a *_new result, say).
    static GRef adopt(T* p) { return GRef(p); }
    // Adds a reference of its own.
    static GRef share(T* p) { return GRef(p ? static_cast<T*>(g_object_ref(p)) : nullptr); }

    GRef(GRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    GRef& operator=(GRef&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    ~GRef() { reset(); }

    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() {
        if (p_) g_object_unref(p_);
        p_ = nullptr;
    }

private:
    explicit GRef(T* p) : p_(p) {}
    T* p_ = nullptr;
};

template <class T, auto Free>
struct GFreeWith {
    void operator()(T* p) const { Free(p); }
};

template <class T, auto Free>
using GOwned = std::unique_ptr<T, GFreeWith<T, Free>>;

using GText = GOwned<char, g_free>;

}  // namespace fq
