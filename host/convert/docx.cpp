#include "convert/docx.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <zip.h>

#include "common/sys.hpp"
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
    UniqueFd fd = TRY(sys::open(path, O_RDONLY | O_CLOEXEC));
    int code = 0;
    Archive archive(zip_fdopen(fd.get(), ZIP_RDONLY, &code));
    if (!archive) return fail(zipErrorText(code));
    fd.release();  // the archive owns it now
    return archive;
}

// The archive reads the caller's bytes in place; they must outlive it.
Expected<Archive> openArchiveOfBytes(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(text);
    }
    Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(text);
    }
    zip_error_fini(&error);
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

struct FreeBytes {
    void operator()(char* p) const { std::free(p); }
};
// Left uninitialised: zero-filling 20 MB costs more than converting it.
struct Bytes {
    std::unique_ptr<char, FreeBytes> data;
    size_t size = 0;
};

Expected<Bytes> readWhole(zip_t* archive, zip_int64_t index, uint64_t maxBytes) {
    Member member(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!member) return fail(zip_error_strerror(zip_get_error(archive)));

    // The stated size only sizes the first buffer; the count below is what holds.
    constexpr uint64_t kFirstBufferCap = uint64_t{64} << 20;
    uint64_t capacity = uint64_t{1} << 20;
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
        capacity = std::min<uint64_t>(st.size, kFirstBufferCap) + 1;  // +1 so the end shows without growing
    const uint64_t hardCap = maxBytes + 1;  // one byte past the bound tells that it was crossed
    capacity = std::min(capacity, hardCap);

    Bytes bytes;
    bytes.data.reset(static_cast<char*>(std::malloc(capacity)));
    if (!bytes.data) return fail("out of memory");
    for (;;) {
        if (bytes.size == capacity) {
            if (capacity >= hardCap) return fail("word/document.xml is too large");
            const uint64_t grown = std::min<uint64_t>(capacity * 2, hardCap);
            char* p = static_cast<char*>(std::realloc(bytes.data.get(), grown));
            if (!p) return fail("out of memory");
            bytes.data.release();
            bytes.data.reset(p);
            capacity = grown;
        }
        const zip_int64_t got = zip_fread(member.get(), bytes.data.get() + bytes.size, capacity - bytes.size);
        if (got < 0) return fail(zip_error_strerror(zip_file_get_error(member.get())));
        if (got == 0) break;
        bytes.size += static_cast<size_t>(got);
        if (bytes.size > maxBytes) return fail("word/document.xml is too large");
    }
    return bytes;
}

Expected<std::string> textOf(Expected<Archive> archive, uint64_t maxXmlBytes) {
    if (!archive) return fail(archive.error());
    const zip_int64_t index = findMainPart(archive->get());
    if (index < 0) return fail(std::string(kMainPart) + " not found");
    auto xml = readWhole(archive->get(), index, maxXmlBytes);
    if (!xml) return fail(xml.error());
    archive->reset();  // the bytes are ours now; let go of the file before converting
    return documentXmlToTextInPlace(xml->data.get(), xml->size);
}

}  // namespace

Expected<std::string> docxText(const std::string& path, uint64_t maxXmlBytes) {
    return textOf(openArchive(path), maxXmlBytes);
}

Expected<std::string> docxText(const std::string& path) { return docxText(path, kMaxDocumentXmlBytes); }

Expected<std::string> docxTextOfBytes(std::string_view bytes) {
    return textOf(openArchiveOfBytes(bytes), kMaxDocumentXmlBytes);
}

}  // namespace fq
