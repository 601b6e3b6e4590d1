#include "convert/markdown.hpp"

#include "common/ascii.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <cmark-gfm/node.h>    // the heading's source text and its length (not always terminated)
#include <cmark-gfm/render.h>  // the HTML renderer's output buffer

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "convert/heading_ids.hpp"
#include "convert/html_cutter.hpp"
#include "convert/link_rewrite.hpp"
#include "core/paths.hpp"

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
// as its user data (a NUL-terminated text). The node keeps its place and its
// inlines, so ids cost no new nodes.
void renderHeading(cmark_syntax_extension*, cmark_html_renderer* renderer, cmark_node* node, cmark_event_type event,
                   int) {
    cmark_strbuf* html = renderer->html;
    const auto level = static_cast<unsigned char>('0' + cmark_node_get_heading_level(node));
    if (event == CMARK_EVENT_ENTER) {
        if (html->size > 0 && html->ptr[html->size - 1] != '\n') cmark_strbuf_putc(html, '\n');
        const unsigned char open[] = {'<', 'h', level, ' ', 'i', 'd', '=', '"'};
        cmark_strbuf_put(html, open, sizeof open);
        cmark_strbuf_puts(html, static_cast<const char*>(cmark_node_get_user_data(node)));
        cmark_strbuf_put(html, reinterpret_cast<const unsigned char*>("\">"), 2);
    } else {
        const unsigned char close[] = {'<', '/', 'h', level, '>', '\n'};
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

bool isBlock(cmark_node* node) { return (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK; }

// Headings are blocks, so only blocks that hold blocks are looked into: the
// inlines, most of the nodes, are never visited.
bool holdsBlocks(cmark_node* node) {
    cmark_node* first = cmark_node_first_child(node);
    return first && isBlock(node) && isBlock(first);
}

// The block after node in document order, not looking into node itself.
cmark_node* nextBlockAfter(cmark_node* node, cmark_node* root) {
    while (node != root) {
        if (cmark_node* next = cmark_node_next(node)) return next;
        node = cmark_node_parent(node);
    }
    return nullptr;
}

// Texts that never move once written, kept in blocks: the nodes point at them.
class IdStore {
public:
    const char* add(std::string_view id) {
        if (capacity_ - used_ < id.size() + 1) {
            capacity_ = std::max(kBlock, id.size() + 1);
            blocks_.emplace_back(new char[capacity_]);  // left unset: only what is written is read
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        std::memcpy(at, id.data(), id.size());
        at[id.size()] = '\0';
        used_ += id.size() + 1;
        return at;
    }

private:
    static constexpr size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t capacity_ = 0;  // of the last block
    size_t used_ = 0;
};

// Gives every heading its id, in document order, for renderHeading. The ids
// live in the store, which must outlive the rendering.
void addHeadingIds(cmark_node* document, IdStore& store) {
    HeadingIds counter;
    cmark_syntax_extension* renderer = headingRenderer();
    cmark_node* node = cmark_node_first_child(document);
    while (node) {
        if (cmark_node_get_type(node) == CMARK_NODE_HEADING) {
            cmark_node_set_user_data(node, const_cast<char*>(store.add(counter.next(headingSource(node)))));
            cmark_node_set_syntax_extension(node, renderer);
        } else if (holdsBlocks(node)) {
            node = cmark_node_first_child(node);
            continue;
        }
        node = nextBlockAfter(node, document);
    }
}

}  // namespace

std::string renderMarkdown(std::string_view markdown, std::string_view folder) {
    if (markdown.empty()) return {};
    const Extensions& ext = extensions();
    std::unique_ptr<cmark_parser, ParserFree> parser(cmark_parser_new(kOptions));
    if (!parser) return "<pre>" + escapeMarkup("the Markdown converter could not start") + "</pre>";
    for (cmark_syntax_extension* e : ext.list) cmark_parser_attach_syntax_extension(parser.get(), e);
    cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
    NodePtr document(cmark_parser_finish(parser.get()));
    if (!document) return "<pre>" + escapeMarkup("the Markdown converter could not read this text") + "</pre>";

    IdStore headingIds;
    addHeadingIds(document.get(), headingIds);
    std::unique_ptr<char, RenderedFree> rendered(
        cmark_render_html(document.get(), kOptions, cmark_parser_get_syntax_extensions(parser.get())));
    if (!rendered) return "<pre>" + escapeMarkup("the Markdown converter could not write HTML") + "</pre>";

    // Rewriting first turns a script address in a link into a file URL below
    // the folder; the cut then runs on the final text, since rewriting can
    // change how a tag reads (it drops quotes and spaces from addresses and
    // adds slashes).
    // The tree goes before the copy is made, so the copy can take the memory
    // the tree held instead of new pages (headings with ids make the text
    // twice as long as without).
    document.reset();
    parser.reset();
    std::string html(rendered.get());
    rendered.reset();
    rewriteLocalLinksInPlace(html, folder);
    cutActiveContentInPlace(html);
    return html;
}

}  // namespace fq
