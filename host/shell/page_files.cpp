#include "shell/page_files.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "common/file_io.hpp"
#include "common/os_error.hpp"
#include "common/unique_fd.hpp"

namespace fq {
namespace {

Status writeWhole(const std::string& path, std::string_view bytes) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) return fail(osError("open", path, errno));
    return writeAll(fd.get(), bytes, path);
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
