#include "convert/docx.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <zip.h>

#include "common/unique_fd.hpp"
#include "convert/docx_internal.hpp"

namespace fq {
namespace {

constexpr const char* kMainPart = "word/document.xml";

// Read-only archives are discarded: closing would try to write changes back.
struct ArchiveDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct MemberClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;
using Member = std::unique_ptr<zip_file_t, MemberClose>;

std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

Expected<Archive> openArchive(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return fail("open " + path + ": " + std::strerror(errno));
    int code = 0;
    Archive archive(zip_fdopen(fd.get(), ZIP_RDONLY, &code));
    if (!archive) return fail(zipErrorText(code));
    fd.release();  // the archive owns it now
    return archive;
}

// Central-directory order, exact bytes: the first member so named wins.
zip_int64_t findMainPart(zip_t* archive) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name && std::strcmp(name, kMainPart) == 0) return i;
    }
    return -1;
}

Expected<std::string> readWhole(zip_t* archive, zip_int64_t index, uint64_t maxBytes) {
    Member member(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!member) return fail(zip_error_strerror(zip_get_error(archive)));

    // The stated size only sizes the first buffer; the count below is what holds.
    constexpr uint64_t kFirstBufferCap = uint64_t{64} << 20;
    uint64_t first = uint64_t{1} << 20;
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
        first = std::min<uint64_t>(st.size, kFirstBufferCap) + 1;  // +1 so the end shows without growing
    const uint64_t hardCap = maxBytes + 1;  // one byte past the bound tells that it was crossed

    std::string data;
    data.resize(std::min(first, hardCap));
    uint64_t used = 0;
    for (;;) {
        if (used == data.size()) {
            if (used >= hardCap) return fail("word/document.xml is too large");
            data.resize(std::min<uint64_t>(std::max<uint64_t>(used * 2, 1 << 20), hardCap));
        }
        const zip_int64_t got = zip_fread(member.get(), data.data() + used, data.size() - used);
        if (got < 0) return fail(zip_error_strerror(zip_file_get_error(member.get())));
        if (got == 0) break;
        used += static_cast<uint64_t>(got);
        if (used > maxBytes) return fail("word/document.xml is too large");
    }
    data.resize(used);
    return data;
}

}  // namespace

Expected<std::string> docxText(const std::string& path, uint64_t maxXmlBytes) {
    auto archive = openArchive(path);
    if (!archive) return fail(archive.error());
    const zip_int64_t index = findMainPart(archive->get());
    if (index < 0) return fail(std::string(kMainPart) + " not found");
    auto xml = readWhole(archive->get(), index, maxXmlBytes);
    if (!xml) return xml;
    archive->reset();  // the text is ours now; let go of the file before converting
    return documentXmlToText(*xml);
}

Expected<std::string> docxText(const std::string& path) { return docxText(path, kMaxDocumentXmlBytes); }

}  // namespace fq
