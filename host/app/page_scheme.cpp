/*
 * Answers the page's requests from the table pageFiles() returns: a foreign origin gets 403, an
 * unknown path 404, a found file its bytes and content type.
 */
#include "app/page_scheme.hpp"

#include <algorithm>
#include <string_view>

#include "core/content_types.hpp"
#include "shell/page_files.hpp"

namespace fq {

std::string pageAddress() { return std::string(kPageOrigin) + "/index.html"; }

void servePageFiles(WebViewHost& view) {
    view.serveScheme(kPageScheme, [](const SchemeRequest& asked, SchemeReply reply) {
        const std::string base = std::string(kPageOrigin) + "/";
        std::string_view rest = asked.uri;
        if (rest.substr(0, base.size()) != base) {
            reply({403, "text/plain", "forbidden"});
            return;
        }
        rest.remove_prefix(base.size());
        rest = rest.substr(0, rest.find_first_of("?#"));
        const auto files = pageFiles();
        // The binary search needs the table sorted by path in byte order; it yields the first path
        // not below rest, hence the equality check afterwards.
        const auto found = std::lower_bound(files.begin(), files.end(), rest, [](const PageFileData& f, std::string_view p) {
            return std::string_view(f.path) < p;
        });
        if (found == files.end() || std::string_view(found->path) != rest) {
            reply({404, "text/plain", "not found"});
            return;
        }
        reply({200, std::string(contentTypeOf(found->path)), std::string(found->bytes())});
    });
}

}  // namespace fq
