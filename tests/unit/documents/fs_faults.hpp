// The means to make the save, list and search tests fail for real: immutable
// files and folders, and small mounted file systems, which bind root as well
// (the tests run as root).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fq::testing {

namespace fs = std::filesystem;

inline std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Sets the immutable attribute (chattr +i) for the guard's life: no write,
// rename, removal or new entry, not even by root.
class Immutable {
public:
    explicit Immutable(std::string path) : path_(std::move(path)) { ok_ = set(true); }
    ~Immutable() {
        if (ok_) set(false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool ok() const { return ok_; }

private:
    bool set(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    std::string path_;
    bool ok_ = false;
};

// A tmpfs of the given size mounted on a new folder, unmounted at the end.
class SmallMount {
public:
    SmallMount(const std::string& dir, size_t bytes) : dir_(dir) {
        fs::create_directories(dir_);
        const std::string opts = "size=" + std::to_string(bytes);
        ok_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
        if (!ok_) why_ = std::strerror(errno);
    }
    ~SmallMount() {
        if (ok_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

private:
    std::string dir_;
    bool ok_ = false;
    std::string why_;
};

}  // namespace fq::testing
