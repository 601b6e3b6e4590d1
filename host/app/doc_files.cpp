/*
 * Answers document requests: the address is checked against the key before anything is queued,
 * then a job on the pool checks the path, opens the file and replies. A whole file goes out as an
 * open descriptor, a byte range as bytes read into memory.
 */
#include "app/doc_files.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/page_scheme.hpp"
#include "core/byte_range.hpp"
#include "core/content_types.hpp"
#include "core/doc_address.hpp"
#include "common/sys.hpp"

namespace fq {
namespace {

SchemeAnswer refused(int status, std::string text) {
    SchemeAnswer a{status, "text/plain; charset=utf-8", std::move(text)};
    return a;
}

SchemeAnswer answerFor(const OpenedDocuments& opened, const std::string& path, const std::string& range) {
    if (!opened.readable(path)) return refused(403, kDocForbidden);
    // Non-blocking: a named pipe must not hold a worker; only regular files are served.
    auto fd = sys::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (!fd) return refused(404, "not found");
    // Asked of the open descriptor, not the path, so the type and size belong to the very file
    // that is read below.
    auto st = sys::fstat(fd->get(), path);
    if (!st || !S_ISREG(st->st_mode)) return refused(403, kDocForbidden);
    const auto size = static_cast<uint64_t>(st->st_size);
    SchemeAnswer a;
    a.type = std::string(contentTypeOf(path));
    // the page's scripts may read what its elements may show, parts included
    a.headers = {{"Accept-Ranges", "bytes"},
                 {"Access-Control-Allow-Origin", kPageOrigin},
                 {"Access-Control-Expose-Headers", "Content-Range"}};
    const RangeResult r = parseByteRange(range, size, kDocMaxPart);
    if (r.answer == RangeAnswer::unsatisfiable) {
        a.status = 416;
        a.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return a;
    }
    if (r.answer == RangeAnswer::whole) {
        a.status = 200;
        a.length = static_cast<int64_t>(size);
        // The descriptor moves into the answer, which keeps the file open; body stays empty and fd
        // must not be used after this.
        a.file = std::make_shared<UniqueFd>(std::move(*fd));
        return a;
    }
    // Both ends are inclusive: first 100 and last 199 make 100 bytes.
    const uint64_t want = r.range.last - r.range.first + 1;
    a.body.resize(want);
    uint64_t have = 0;
    // pread may give fewer bytes than asked, so each turn goes on at first + have; an interrupted
    // call is repeated, while end of file or another error ends the loop.
    while (have < want) {
        const ssize_t got = ::pread(fd->get(), a.body.data() + have, want - have, static_cast<off_t>(r.range.first + have));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<uint64_t>(got);
    }
    // A short body would contradict the Content-Range header built from the earlier size.
    if (have != want) return refused(500, "the file changed while it was read");
    a.status = 206;
    a.headers.emplace_back("Content-Range", "bytes " + std::to_string(r.range.first) + "-" +
                                               std::to_string(r.range.last) + "/" + std::to_string(size));
    return a;
}

}  // namespace

void serveDocuments(WebViewHost& view, Background& pool, const OpenedDocuments& opened, const std::string& key) {
    // pool and opened are held by reference and must outlive the handler; key is copied.
    view.serveScheme(kDocScheme, [&pool, &opened, key](const SchemeRequest& asked, SchemeReply reply) {
        auto path = parseDocAddress(asked.uri, key);
        if (!path) {
            reply(refused(path.error() == kDocForbidden ? 403 : 400, path.error()));
            return;
        }
        pool.post([&opened, path = std::move(*path), range = asked.range, reply = std::move(reply)](bool run) {
            // A job that is not to run still replies, so the request does not stay open.
            if (!run) {
                reply(refused(503, "closing"));
                return;
            }
            reply(answerFor(opened, path, range));
        });
    });
}

}  // namespace fq
