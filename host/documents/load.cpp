#include "documents/load.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "common/unique_fd.hpp"
#include "convert/docx.hpp"
#include "convert/exif.hpp"
#include "convert/markdown.hpp"
#include "documents/kinds.hpp"
#include "documents/paths.hpp"

namespace fq {
namespace {

const char* const kTooLarge = "this file is larger than 8 MB; open it in another editor";

std::string osError(const char* op, const std::string& path, int err) {
    return std::string(op) + " " + path + ": " + std::system_category().message(err);
}

// Reads the whole file in one pass into a string sized from its status. The
// limit is checked again while reading, since the file may grow after stat.
Expected<std::string> readText(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return fail(osError("open", path, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(osError("stat", path, errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file: " + path);
    if (st.st_size > kMaxTextBytes) return fail(kTooLarge);

    std::string data;
    // One spare byte tells growth past the recorded size apart from the end.
    data.resize(static_cast<size_t>(st.st_size) + 1);
    size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            if (data.size() > static_cast<size_t>(kMaxTextBytes)) return fail(kTooLarge);
            data.resize(std::min(data.size() * 2 + 4096, static_cast<size_t>(kMaxTextBytes) + 1));
        }
        const ssize_t n = ::read(fd.get(), data.data() + used, data.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(osError("read", path, errno));
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    data.resize(used);
    return data;
}

}  // namespace

Expected<FileInfo> loadFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail("file not found: " + path);
    if (S_ISDIR(st.st_mode)) return fail("that is a folder: " + path);

    FileInfo info;
    info.path = path;
    info.name = baseName(path);
    info.dir = dirName(path);
    info.kind = std::string(kindOf(path));
    info.size = static_cast<int64_t>(st.st_size);
    info.mod = modString(st);
    info.url = fileURL(path);

    if (isEditableKind(info.kind)) {
        // A pipe or device would block the window or never end.
        if (!S_ISREG(st.st_mode)) return fail("not a regular file: " + path);
        if (st.st_size > kMaxTextBytes) return fail(kTooLarge);
        auto content = readText(path);
        if (!content) return fail(content.error());
        info.content = std::move(*content);
        info.editable = true;
        if (info.kind == "md") info.html = renderMarkdown(info.content, info.dir);
    } else if (info.kind == "docx") {
        auto text = docxText(path);
        info.text = text ? std::move(*text) : "Could not read this document: " + text.error();
    } else if (info.kind == "image") {
        ImageDetails details = readExif(path);
        info.exif = std::move(details.exif);
        info.gps = details.gps;
    }
    return info;
}

Expected<nlohmann::ordered_json> lkLoad(std::string_view path) {
    auto clean = cleanAbs(path);
    if (!clean) return fail(clean.error());
    auto info = loadFile(*clean);
    if (!info) return fail(info.error());
    return toJson(*info);
}

Expected<nlohmann::ordered_json> lkMod(std::string_view path) {
    auto clean = cleanAbs(path);
    if (!clean) return fail(clean.error());
    struct stat st {};
    if (::stat(clean->c_str(), &st) != 0) return nlohmann::ordered_json("");
    return nlohmann::ordered_json(modString(st));
}

}  // namespace fq
