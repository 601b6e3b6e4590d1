#include "convert/html_cutter.hpp"

#include <cstring>

#include "convert/html_elements.hpp"
#include "convert/html_tokenizer.hpp"
#include "convert/html_tree_model.hpp"

namespace fq {
namespace {

using namespace html;

// One pass over the text, compacting it in place: bytes before w_ are the
// result, bytes from r_ on are still to be read, and the gap between them is
// free, which lets a pass put a shortened tag back in front of the input and
// read it again.
class CutPass {
public:
    CutPass(char* data, size_t size) : buf_(data), n_(size) {}

    size_t size() const { return w_; }

    bool run() {
        while (r_ < n_) {
            const void* lt = std::memchr(buf_ + r_, '<', n_ - r_);
            if (!lt) {
                keep(n_);
                break;
            }
            keep(static_cast<size_t>(static_cast<const char*>(lt) - buf_));
            markup();
        }
        return changed_;
    }

private:
    std::string_view text() const { return {buf_, n_}; }
    char at(size_t i) const { return i < n_ ? buf_[i] : '\0'; }

    void keep(size_t to) {
        if (w_ != r_) std::memmove(buf_ + w_, buf_ + r_, to - r_);
        w_ += to - r_;
        r_ = to;
    }
    void drop(size_t to) {
        if (to > r_) changed_ = true;
        r_ = to;
    }
    // A '<' kept just before a cut was text only because of what followed it;
    // it now meets other bytes, so read it again.
    void rereadLt() {
        if (w_ > 0 && buf_[w_ - 1] == '<' && r_ > w_) {
            --w_;
            --r_;
            buf_[r_] = '<';
        }
    }

    void markup() {
        const size_t i = r_;
        const char c1 = at(i + 1);
        if (isAlpha(c1)) {
            startTag();
        } else if (c1 == '/') {
            const char c2 = at(i + 2);
            if (isAlpha(c2)) {
                endTag();
            } else if (c2 == '>') {
                keep(i + 3);
            } else if (i + 2 >= n_) {
                keep(n_);
            } else {
                keep(bogusCommentEnd(text(), i + 2));
            }
        } else if (c1 == '!') {
            if (text().compare(i, 4, "<!--") == 0) {
                keep(commentEnd(text(), i + 4));
            } else if (text().compare(i + 2, 7, "[CDATA[") == 0) {
                cdata();
            } else {
                keep(bogusCommentEnd(text(), i + 2));
            }
        } else if (c1 == '?') {
            keep(bogusCommentEnd(text(), i + 1));
        } else {
            keep(i + 1);
        }
    }

    // Inside SVG or MathML this is a CDATA section up to "]]>"; in HTML a bogus
    // comment up to the first '>'. Kept when both end at the same place;
    // otherwise the opener goes, so both readings see the same markup.
    void cdata() {
        if (const size_t end = cdataEndIfReadingsAgree(r_)) {
            keep(end);
        } else {
            drop(r_ + 9);
            rereadLt();
        }
    }

    // text[at] starts "<![CDATA[": where both readings end it, or 0 when they differ.
    size_t cdataEndIfReadingsAgree(size_t at) {
        const size_t gt = nextGt_.find(text(), ">", at + 9);
        const size_t close = nextCdataClose_.find(text(), "]]>", at + 9);
        if (gt == std::string_view::npos && close == std::string_view::npos) return n_;
        if (close != std::string_view::npos && gt == close + 2) return close + 3;
        return 0;
    }

    void startTag() {
        scanTag(text(), r_, tag_);
        const ElementInfo info = elementInfo(tag_.name, tag_.nameHash);
        if (info.flags & kActive) {
            cutElement(info);
            return;
        }
        if (tag_.hasEventHandler()) {
            cutEventHandlers();
            return;
        }
        rereads_ = 0;
        keep(tag_.end);
        if (!tag_.terminated) return;
        const Placement placement = tree_.startTag(text(), tag_, info);
        if (!(info.flags & (kRawText | kRcData | kPlainText))) return;

        // Raw text in HTML, markup in SVG or where a select drops the tag: the
        // content must read the same both ways, else it goes.
        const size_t contentEnd = (info.flags & kPlainText) ? n_ : rawTextEnd(text(), r_, tag_.name);
        if (!readsSameAsMarkup(r_, contentEnd)) drop(contentEnd);
        if (placement == Placement::Html) keep(contentEnd);
    }

    void endTag() {
        scanTag(text(), r_, tag_);
        if (tag_.hasEventHandler()) {
            cutEventHandlers();
            return;
        }
        rereads_ = 0;
        keep(tag_.end);
        if (tag_.terminated) tree_.endTag(tag_, elementInfo(tag_.name, tag_.nameHash));
    }

    void cutElement(const ElementInfo& info) {
        const Placement placement = tree_.placementOf(text(), tag_, info);
        size_t end = tag_.end;
        if (!tag_.terminated || placement == Placement::Ignored || (info.flags & kVoid)) {
            end = tag_.end;
        } else if (placement == Placement::Html && (info.flags & kScript)) {
            end = endOfEndTag(scriptDataEnd(text(), tag_.end));
        } else if (placement == Placement::Html && (info.flags & kRawText)) {
            end = endOfEndTag(rawTextEnd(text(), tag_.end, tag_.name));
        } else if (placement == Placement::Foreign && tag_.selfClosing) {
            end = tag_.end;
        } else {
            end = matchingEndTag(tag_.end, tag_.nameHash);
        }
        drop(end);
        rereadLt();
    }

    // Each handler goes with the white space after it (the last one with the
    // white space before it), and the shortened tag is read again: without
    // the cut attribute, what follows may parse differently. A tag that keeps
    // revealing handlers one at a time goes whole instead.
    void cutEventHandlers() {
        nextGt_.forget();
        nextCdataClose_.forget();
        if (++rereads_ > kMaxRereadsPerTag) {
            rereads_ = 0;
            drop(tag_.end);
            rereadLt();
            return;
        }
        std::string& out = scratch_;
        out.clear();
        size_t from = tag_.begin;
        for (const Attribute& a : tag_.attributes) {
            if (!a.isEventHandler) continue;
            size_t cutBegin = a.nameBegin;
            size_t cutEnd = a.end;
            while (cutEnd < tag_.end && isSpace(buf_[cutEnd])) ++cutEnd;
            if (cutEnd >= n_ || buf_[cutEnd] == '>') {
                while (cutBegin > from && isSpace(buf_[cutBegin - 1])) --cutBegin;
            }
            out.append(buf_ + from, cutBegin - from);
            from = cutEnd;
        }
        out.append(buf_ + from, tag_.end - from);
        const size_t at = tag_.end - out.size();
        std::memcpy(buf_ + at, out.data(), out.size());
        drop(at);
        changed_ = true;
    }

    size_t endOfEndTag(size_t lt) {
        if (lt >= n_) return n_;
        scanTag(text(), lt, other_);
        return other_.end;
    }

    // The end of an element whose content is markup (object, or script and
    // iframe inside SVG): the end tag that balances it, or the end of input.
    size_t matchingEndTag(size_t from, uint64_t nameHash) {
        size_t depth = 1;
        size_t p = from;
        while (p < n_) {
            const void* lt = std::memchr(buf_ + p, '<', n_ - p);
            if (!lt) return n_;
            const size_t q = static_cast<size_t>(static_cast<const char*>(lt) - buf_);
            const char c1 = at(q + 1);
            if (isAlpha(c1) || (c1 == '/' && isAlpha(at(q + 2)))) {
                scanTag(text(), q, other_);
                if (!other_.terminated) return n_;
                p = other_.end;
                if (other_.nameHash == nameHash) {
                    if (other_.isEnd) {
                        if (--depth == 0) return p;
                    } else if (!other_.selfClosing) {
                        ++depth;
                    }
                }
                if (!other_.isEnd) {
                    const ElementInfo inner = elementInfo(other_.name, other_.nameHash);
                    if (inner.flags & kPlainText) return n_;
                    if (inner.flags & kScript) p = scriptDataEnd(text(), p);
                    else if (inner.flags & (kRawText | kRcData)) p = rawTextEnd(text(), p, other_.name);
                }
            } else if (c1 == '!' && text().compare(q, 4, "<!--") == 0) {
                p = commentEnd(text(), q + 4);
            } else if (c1 == '!' || c1 == '?' || c1 == '/') {
                p = bogusCommentEnd(text(), q + 2);
            } else {
                p = q + 1;
            }
        }
        return n_;
    }

    // Whether text[from, to) read as markup holds only inert things (text,
    // comments, ordinary tags without handlers) that all end before `to`, so
    // a reader that takes it as raw text and one that takes it as markup
    // part at the same place and agree on everything that matters.
    bool readsSameAsMarkup(size_t from, size_t to) {
        size_t p = from;
        while (p < to) {
            const void* lt = std::memchr(buf_ + p, '<', to - p);
            if (!lt) return true;
            const size_t q = static_cast<size_t>(static_cast<const char*>(lt) - buf_);
            const char c1 = at(q + 1);
            size_t e = q + 1;
            if (isAlpha(c1) || (c1 == '/' && isAlpha(at(q + 2)))) {
                scanTag(text(), q, other_);
                if (other_.hasEventHandler()) return false;
                if (!other_.isEnd &&
                    (elementInfo(other_.name, other_.nameHash).flags & (kActive | kAnyRawContent))) {
                    return false;
                }
                e = other_.end;
            } else if (c1 == '/') {
                e = at(q + 2) == '>' ? q + 3 : (q + 2 >= n_ ? n_ : bogusCommentEnd(text(), q + 2));
            } else if (c1 == '!') {
                if (text().compare(q, 4, "<!--") == 0) {
                    e = commentEnd(text(), q + 4);
                } else if (text().compare(q + 2, 7, "[CDATA[") == 0) {
                    e = cdataEndIfReadingsAgree(q);
                    if (e == 0) return false;
                } else {
                    e = bogusCommentEnd(text(), q + 2);
                }
            } else if (c1 == '?') {
                e = bogusCommentEnd(text(), q + 1);
            }
            if (e > to) return false;
            p = e;
        }
        return true;
    }

    // Remembers the last answer of a forward search, so a run of openers that
    // all look for the same far-away end does not scan to it again each time.
    struct ForwardSearch {
        size_t from = std::string_view::npos;
        size_t found = 0;
        size_t find(std::string_view text, std::string_view needle, size_t start) {
            if (from != std::string_view::npos && start >= from && start <= found) return found;
            from = start;
            found = text.find(needle, start);
            return found;
        }
        void forget() { from = std::string_view::npos; }
    };

    static constexpr int kMaxRereadsPerTag = 8;

    char* buf_;
    size_t n_;
    int rereads_ = 0;
    ForwardSearch nextGt_;
    ForwardSearch nextCdataClose_;
    size_t r_ = 0;
    size_t w_ = 0;
    bool changed_ = false;
    TreeModel tree_;
    Tag tag_;
    Tag other_;
    std::string scratch_;
};

}  // namespace

void cutActiveContentInPlace(std::string& html) {
    while (true) {
        CutPass pass(html.data(), html.size());
        const bool changed = pass.run();
        html.resize(pass.size());
        if (!changed) return;
    }
}

std::string cutActiveContent(std::string_view html) {
    std::string out(html);
    cutActiveContentInPlace(out);
    return out;
}

}  // namespace fq
