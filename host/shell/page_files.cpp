#include "shell/page_files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "common/unique_fd.hpp"

namespace fq {
namespace {

Status makeDirs(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("mkdir " + dir + ": " + ec.message());
    ::chmod(dir.c_str(), 0755);
    return {};
}

Status writeWhole(const std::string& path, std::string_view bytes) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) return fail("open " + path + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("write " + path + ": " + std::strerror(errno));
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

}  // namespace

Status extractUI(const std::string& uiDir, std::span<const PageFileData> files) {
    if (auto st = makeDirs(uiDir); !st) return st;
    for (const auto& f : files) {
        const std::string target = uiDir + "/" + f.path;
        const auto slash = target.rfind('/');
        if (auto st = makeDirs(target.substr(0, slash)); !st) return st;
        if (auto st = writeWhole(target, f.bytes()); !st) return st;
    }
    return {};
}

}  // namespace fq
