#include "convert/markdown.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <cmark-gfm/node.h>    // the heading's source text and its length (not always terminated)
#include <cmark-gfm/render.h>  // the HTML renderer's output buffer

#include <cstring>
#include <memory>
#include <vector>

#include "convert/heading_ids.hpp"
#include "convert/html_cutter.hpp"
#include "convert/link_rewrite.hpp"
#include "documents/paths.hpp"

namespace fq {
namespace {

// Raw HTML and every link scheme are written out; active content is cut afterwards.
constexpr int kOptions = CMARK_OPT_UNSAFE | CMARK_OPT_FOOTNOTES;

struct Extensions {
    std::vector<cmark_syntax_extension*> list;
    Extensions() {
        cmark_gfm_core_extensions_ensure_registered();
        for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
            if (cmark_syntax_extension* e = cmark_find_syntax_extension(name)) list.push_back(e);
        }
    }
};

const Extensions& extensions() {
    static const Extensions e;
    return e;
}

struct ParserFree {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeFree {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct RenderedFree {
    void operator()(char* s) const { cmark_get_default_mem_allocator()->free(s); }
};
using NodePtr = std::unique_ptr<cmark_node, NodeFree>;

std::string escapeHtml(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The source text of a heading; for a setext heading over several lines, its last line.
std::string_view headingSource(cmark_node* heading) {
    const cmark_strbuf& content = heading->content;
    std::string_view text = content.size > 0 ? std::string_view(reinterpret_cast<const char*>(content.ptr),
                                                                static_cast<size_t>(content.size))
                                             : std::string_view{};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (const size_t nl = text.rfind('\n'); nl != std::string_view::npos) text.remove_prefix(nl + 1);
    return text;
}

// Writes a heading as the converter would, with the id that hangs on the node
// as its user data. The node keeps its place and its inlines, so ids cost no
// new nodes.
void renderHeading(cmark_syntax_extension*, cmark_html_renderer* renderer, cmark_node* node, cmark_event_type event,
                   int) {
    cmark_strbuf* html = renderer->html;
    const char level = static_cast<char>('0' + cmark_node_get_heading_level(node));
    if (event == CMARK_EVENT_ENTER) {
        if (html->size > 0 && html->ptr[html->size - 1] != '\n') cmark_strbuf_putc(html, '\n');
        const auto* id = static_cast<const std::string*>(cmark_node_get_user_data(node));
        const unsigned char open[] = {'<', 'h', static_cast<unsigned char>(level), ' ', 'i', 'd', '=', '"'};
        cmark_strbuf_put(html, open, sizeof open);
        cmark_strbuf_put(html, reinterpret_cast<const unsigned char*>(id->data()), static_cast<bufsize_t>(id->size()));
        cmark_strbuf_put(html, reinterpret_cast<const unsigned char*>("\">"), 2);
    } else {
        const unsigned char close[] = {'<', '/', 'h', static_cast<unsigned char>(level), '>', '\n'};
        cmark_strbuf_put(html, close, sizeof close);
    }
}

// Not attached to any parser: it only renders the headings it is set on.
cmark_syntax_extension* headingRenderer() {
    static cmark_syntax_extension* const e = [] {
        cmark_syntax_extension* ext = cmark_syntax_extension_new("fq-heading-ids");
        cmark_syntax_extension_set_html_render_func(ext, renderHeading);
        return ext;
    }();
    return e;
}

// Gives every heading its id, in document order. The ids live in the returned
// list, which must outlive the rendering.
bool isBlock(cmark_node* node) { return (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK; }

bool holdsBlocks(cmark_node* node) {
    cmark_node* first = cmark_node_first_child(node);
    return first && isBlock(node) && isBlock(first);
}

// Headings are blocks, so only blocks that hold blocks are looked into: the
// inlines, most of the nodes, are never visited.
void collectHeadings(cmark_node* container, std::vector<cmark_node*>& out) {
    std::vector<cmark_node*> pending{container};
    while (!pending.empty()) {
        cmark_node* node = pending.back();
        pending.pop_back();
        if (cmark_node_get_type(node) == CMARK_NODE_HEADING) {
            out.push_back(node);
            continue;
        }
        // Children pushed last to first, so they come off in document order.
        for (cmark_node* child = cmark_node_last_child(node); child; child = cmark_node_previous(child)) {
            if (cmark_node_get_type(child) == CMARK_NODE_HEADING || holdsBlocks(child)) pending.push_back(child);
        }
    }
}

std::vector<std::string> addHeadingIds(cmark_node* document) {
    std::vector<cmark_node*> headings;
    collectHeadings(document, headings);
    std::vector<std::string> ids;
    ids.reserve(headings.size());  // no reallocation: the nodes point at the strings
    HeadingIds counter(headings.size());
    cmark_syntax_extension* renderer = headingRenderer();
    for (cmark_node* heading : headings) {
        ids.push_back(counter.next(headingSource(heading)));
        cmark_node_set_user_data(heading, &ids.back());
        cmark_node_set_syntax_extension(heading, renderer);
    }
    return ids;
}

}  // namespace

std::string renderMarkdown(std::string_view markdown, std::string_view folder) {
    if (markdown.empty()) return {};
    const Extensions& ext = extensions();
    std::unique_ptr<cmark_parser, ParserFree> parser(cmark_parser_new(kOptions));
    if (!parser) return "<pre>" + escapeHtml("the Markdown converter could not start") + "</pre>";
    for (cmark_syntax_extension* e : ext.list) cmark_parser_attach_syntax_extension(parser.get(), e);
    cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
    NodePtr document(cmark_parser_finish(parser.get()));
    if (!document) return "<pre>" + escapeHtml("the Markdown converter could not read this text") + "</pre>";

    const std::vector<std::string> headingIds = addHeadingIds(document.get());
    std::unique_ptr<char, RenderedFree> rendered(
        cmark_render_html(document.get(), kOptions, cmark_parser_get_syntax_extensions(parser.get())));
    if (!rendered) return "<pre>" + escapeHtml("the Markdown converter could not write HTML") + "</pre>";

    // Rewriting first turns a script address in a link into a file URL below
    // the folder; the cut then runs on the final text, since rewriting can
    // change how a tag reads (it drops quotes and spaces from addresses and
    // adds slashes).
    std::string html(rendered.get());
    rendered.reset();
    rewriteLocalLinksInPlace(html, folder);
    cutActiveContentInPlace(html);
    return html;
}

Expected<nlohmann::ordered_json> lkRender(std::string_view markdown, std::string_view path) {
    std::string folder;
    if (Expected<std::string> cleaned = cleanAbs(path)) folder = dirName(*cleaned);
    return nlohmann::ordered_json(renderMarkdown(markdown, folder));
}

}  // namespace fq
