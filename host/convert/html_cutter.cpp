#include "convert/html_cutter.hpp"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "convert/html_addresses.hpp"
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
    // Where the result holds a '<' to be written as "&lt;", in increasing order.
    const std::vector<size_t>& escapes() const { return escapes_; }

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
            if (!escapes_.empty() && escapes_.back() == w_ - 1) escapes_.pop_back();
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
    // comment up to the first '>'. Kept when both end at the same place.
    // Otherwise, in HTML the comment goes whole (a browser shows none of it
    // and all that follows), elsewhere only the opener; either way both
    // readings then see the same markup.
    void cdata() {
        if (const size_t end = cdataEndIfReadingsAgree(r_)) {
            keep(end);
        } else if (tree_.inHtmlContent()) {
            drop(bogusCommentEnd(text(), r_ + 2));
            rereadLt();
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
        if ((info.flags & kActive) || isRefresh(text(), tag_)) {
            cutElement(info);
            return;
        }
        if (tag_.hasScriptAttribute()) {
            cutScriptAttributes();
            return;
        }
        rereads_ = 0;
        if (!tag_.terminated || !(info.flags & (kRawText | kRcData | kPlainText))) {
            keep(tag_.end);
            if (tag_.terminated) tree_.startTag(text(), tag_, info);
            return;
        }
        // Raw text in HTML, markup in SVG or where a select drops the tag.
        const bool plain = (info.flags & kPlainText) != 0;
        const size_t contentEnd = plain ? n_ : rawTextEndFrom(tag_.end, tag_.name);
        if (contentEnd == n_ && (plain || fullScans_ <= kMaxFullScans)) {
            escapeOpener();
            return;
        }
        keep(tag_.end);
        const Placement placement = tree_.startTag(text(), tag_, info);
        // The content must read the same both ways, else it goes.
        if (!readsSameAsMarkup(r_, contentEnd)) drop(contentEnd);
        if (placement == Placement::Html) keep(contentEnd);
    }

    // A start tag whose content would run to the end of the text hides all
    // that follows; as text it hides nothing, and what follows is read as
    // markup like the rest.
    void escapeOpener() {
        escapes_.push_back(w_);
        keep(r_ + 1);
        changed_ = true;
    }

    void endTag() {
        scanTag(text(), r_, tag_);
        if (tag_.hasScriptAttribute()) {
            cutScriptAttributes();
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
            // No "</script" at all after it: unclosed, whatever the escapes inside.
            if (rawTextEndFrom(tag_.end, tag_.name) == n_) {
                end = kUnclosed;
            } else {
                const size_t close = scriptDataEnd(text(), tag_.end);
                if (close == n_) ++fullScans_;
                end = endOfEndTag(close);
            }
        } else if (placement == Placement::Html && (info.flags & kRawText)) {
            end = endOfEndTag(rawTextEndFrom(tag_.end, tag_.name));
        } else if (placement == Placement::Foreign && tag_.selfClosing) {
            end = tag_.end;
        } else if (rawTextEndFrom(tag_.end, tag_.name) == n_) {
            end = kUnclosed;  // no end tag of its name anywhere after it
        } else {
            end = matchingEndTag(tag_.end, tag_.nameHash);
            if (end == kUnclosed) ++fullScans_;
        }
        if (end == kUnclosed) {
            // Cutting it would take the rest of the text along. Past a bound on
            // such searches (each reads to the end) it goes as before.
            if (fullScans_ <= kMaxFullScans) {
                escapeOpener();
                return;
            }
            end = n_;
        }
        drop(end);
        rereadLt();
    }

    // Each handler or script address goes with the white space after it (the
    // last one with the white space before it), and the shortened tag is read
    // again: without the cut attribute, what follows may parse differently. A
    // tag that keeps revealing such attributes one at a time goes whole instead.
    void cutScriptAttributes() {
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
            if (!a.runsScript()) continue;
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
        // Joined pieces can spell an end tag that was not there.
        if (out.find("</", 1) != std::string::npos) noEndTagFrom_.clear();
        const size_t at = tag_.end - out.size();
        std::memcpy(buf_ + at, out.data(), out.size());
        drop(at);
        changed_ = true;
    }

    // Where raw text opened by `name` at `from` ends (n_ when unclosed). A
    // search that finds no end tag holds for every later start too, so a run
    // of unclosed openers of one name reads the rest of the text once.
    size_t rawTextEndFrom(size_t from, const std::string& name) {
        for (const auto& [unclosed, at] : noEndTagFrom_) {
            if (from >= at && unclosed == name) return n_;
        }
        const size_t end = rawTextEnd(text(), from, name);
        if (end == n_) {
            noEndTagFrom_.emplace_back(name, from);
            ++fullScans_;
        }
        return end;
    }

    // Just past the end tag at lt; kUnclosed when the content found none.
    size_t endOfEndTag(size_t lt) {
        if (lt >= n_) return kUnclosed;
        scanTag(text(), lt, other_);
        return other_.end;
    }

    // The end of an element whose content is markup (object, or script and
    // iframe inside SVG): just past the end tag that balances it, or kUnclosed.
    size_t matchingEndTag(size_t from, uint64_t nameHash) {
        size_t depth = 1;
        size_t p = from;
        while (p < n_) {
            const void* lt = std::memchr(buf_ + p, '<', n_ - p);
            if (!lt) return kUnclosed;
            const size_t q = static_cast<size_t>(static_cast<const char*>(lt) - buf_);
            const char c1 = at(q + 1);
            if (isAlpha(c1) || (c1 == '/' && isAlpha(at(q + 2)))) {
                scanTag(text(), q, other_);
                if (!other_.terminated) return kUnclosed;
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
                    if (inner.flags & kPlainText) return kUnclosed;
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
        return kUnclosed;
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
                if (other_.hasScriptAttribute()) return false;
                if (!other_.isEnd &&
                    ((elementInfo(other_.name, other_.nameHash).flags & (kActive | kAnyRawContent)) ||
                     isRefresh(text(), other_))) {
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
    static constexpr size_t kUnclosed = std::string_view::npos;
    static constexpr int kMaxFullScans = 64;

    char* buf_;
    size_t n_;
    int rereads_ = 0;
    ForwardSearch nextGt_;
    ForwardSearch nextCdataClose_;
    size_t r_ = 0;
    size_t w_ = 0;
    bool changed_ = false;
    TreeModel tree_;
    std::vector<size_t> escapes_;
    std::vector<std::pair<std::string, size_t>> noEndTagFrom_;
    int fullScans_ = 0;
    Tag tag_;
    Tag other_;
    std::string scratch_;
};

}  // namespace

namespace {

// The '<' at each position (increasing) becomes "&lt;".
void writeEscapes(std::string& html, const std::vector<size_t>& at) {
    if (at.empty()) return;
    std::string out;
    out.reserve(html.size() + 3 * at.size());
    size_t from = 0;
    for (const size_t p : at) {
        out.append(html, from, p - from);
        out.append("&lt;");
        from = p + 1;
    }
    out.append(html, from, std::string::npos);
    html.swap(out);
}

}  // namespace

void cutActiveContentInPlace(std::string& html) {
    while (true) {
        CutPass pass(html.data(), html.size());
        const bool changed = pass.run();
        html.resize(pass.size());
        writeEscapes(html, pass.escapes());
        if (!changed) return;
    }
}

std::string cutActiveContent(std::string_view html) {
    std::string out(html);
    cutActiveContentInPlace(out);
    return out;
}

}  // namespace fq
