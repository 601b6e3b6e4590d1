/*
 * Builds a document's record from one stat of the path, then fills in what its kind calls for.
 * Editable text is read under a size limit, and Markdown is also rendered; Word text and picture
 * details come from the reader. Unreadable editable text fails the load, while a rendering or Word
 * error travels inside the record.
 */
#include "documents/load.hpp"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/sys.hpp"
#include "core/kinds.hpp"
#include "core/paths.hpp"

namespace fq {
namespace {

const char* const kTooLarge = "this file is larger than 8 MB; open it in another editor";

// Reads the whole file in one pass into a string sized from its status. The
// limit is checked again while reading, since the file may grow after stat.
Expected<std::string> readText(const std::string& path) {
    UniqueFd fd = TRY(sys::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const struct stat st = TRY(sys::fstat(fd.get(), path));
    // Checked on the open descriptor, since the path may by now name something other than what
    // loadFile looked at.
    if (!S_ISREG(st.st_mode)) return fail("not a regular file: " + path);
    if (st.st_size > kMaxTextBytes) return fail(kTooLarge);

    std::string data;
    // One spare byte tells growth past the recorded size apart from the end.
    data.resize(static_cast<size_t>(st.st_size) + 1);
    size_t used = 0;
    for (;;) {
        // A full buffer must grow first: a read of zero bytes returns 0 and would pass for the
        // end. A 100-byte file starts with 101 bytes; if it has grown and fills them, the buffer
        // becomes 4298. One that fills 8388609 bytes is over the limit.
        if (used == data.size()) {
            if (data.size() > static_cast<size_t>(kMaxTextBytes)) return fail(kTooLarge);
            data.resize(std::min(data.size() * 2 + 4096, static_cast<size_t>(kMaxTextBytes) + 1));
        }
        const size_t n = TRY(sys::read(fd.get(), data.data() + used, data.size() - used, path));
        if (n == 0) break;
        used += n;
    }
    data.resize(used);
    return data;
}

}  // namespace

Expected<FileInfo> loadFile(const std::string& path, const MarkdownRenderer& renderer,
                            const DocumentReader& reader) {
    auto found = sys::stat(path);
    if (!found) return fail("file not found: " + path);
    const struct stat& st = *found;
    if (S_ISDIR(st.st_mode)) return fail("that is a folder: " + path);

    FileInfo info;
    info.path = path;
    info.name = baseName(path);
    info.dir = dirName(path);
    info.kind = std::string(kindOf(path));
    info.size = static_cast<int64_t>(st.st_size);
    // This stamp predates the read below, so a write in between leaves it old and saveDocument can
    // still report a conflict.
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
        if (info.kind == "md") {
            auto html = renderer.render(info.content, info.dir);
            if (html) {
                info.html = std::move(*html);
            } else {
                info.notice = html.error();
            }
        }
    } else if (info.kind == "docx") {
        auto text = reader.wordText(path);
        info.text = text ? std::move(*text) : "Could not read this document: " + text.error();
    } else if (info.kind == "image") {
        ImageDetails details = reader.details(path);
        info.exif = std::move(details.exif);
        info.gps = details.gps;
    }
    return info;
}

// Same format as the record's mod, so the two compare as text.
std::string modOf(const std::string& path) {
    auto st = sys::stat(path);
    return st ? modString(*st) : std::string();
}

}  // namespace fq
