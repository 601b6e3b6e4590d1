// Owns an open folder stream and closes it once.
#pragma once

#include <dirent.h>
#include <utility>

namespace fq {

// Gives an open DIR* a single owner. Moving empties the source, and reset(), which the destructor
// and move assignment also use, closes what is held and clears it, so a repeated reset() does
// nothing.
class DirHandle {
public:
    DirHandle() = default;
    explicit DirHandle(DIR* dir) : dir_(dir) {}
    DirHandle(DirHandle&& o) noexcept : dir_(std::exchange(o.dir_, nullptr)) {}
    DirHandle& operator=(DirHandle&& o) noexcept {
        if (this != &o) {
            reset();
            dir_ = std::exchange(o.dir_, nullptr);
        }
        return *this;
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    ~DirHandle() { reset(); }

    DIR* get() const { return dir_; }
    explicit operator bool() const { return dir_ != nullptr; }
    // Needs a held stream. The descriptor stays the stream's: don't close it separately or use it
    // after reset().
    int fd() const { return ::dirfd(dir_); }
    void reset() {
        if (dir_) ::closedir(dir_);
        dir_ = nullptr;
    }

private:
    DIR* dir_ = nullptr;
};

}  // namespace fq
