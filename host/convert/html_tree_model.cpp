/*
 * Follows the nesting of a document on a stack of open elements and tells from it whether a start
 * tag becomes an HTML element, a foreign one or nothing. Tags must be fed in document order
 * through startTag and endTag, since each answer rests on the stack the earlier ones left;
 * placementOf only asks. The top element selects HTML or foreign rules, and the HTML rules look
 * for an open select first. The nesting is approximate: a new p, for instance, is pushed without
 * closing an open one.
 */
#include "convert/html_tree_model.hpp"

#include <string>

#include "convert/html_references.hpp"

namespace fq::html {
namespace {

// Stray end tags look this far down the stack; browsers go further, but a
// document deep enough to tell the difference is not worth quadratic time.
constexpr size_t kSearchDepth = 512;

// References are decoded first, because the value may be spelled with them. The whole value has to
// match, so "text/html;charset=utf-8" does not count.
bool isHtmlEncoding(std::string_view text, const Attribute& a) {
    const std::string value =
        decodeHtmlReferences(text.substr(a.valueBegin, a.valueEnd - a.valueBegin));
    return equalsIgnoreCase(value, "text/html") || equalsIgnoreCase(value, "application/xhtml+xml");
}

}  // namespace

// Returns the stack index of the select, or -1. Select, optgroup, option from the bottom gives 0;
// with a template above the select it gives -1. An element pushed for kScript hides the select as
// well until its end tag, which htmlEndTag can then pop by its general search.
long TreeModel::findSelect() const {
    // The parser is "in select" while a select is open with only options above it.
    for (size_t i = stack_.size(); i-- > 0;) {
        const Element& e = stack_[i];
        if (e.ns != Ns::Html) return -1;
        if (e.name == Name::Select) return static_cast<long>(i);
        if (e.name != Name::Option && e.name != Name::Optgroup && e.name != Name::Template) return -1;
        if (e.name == Name::Template) return -1;
    }
    return -1;
}

bool TreeModel::inSelect() const { return findSelect() >= 0; }

// The first test also covers the empty stack, so back() is valid below it. In foreign content the
// HTML rules apply only at integration points, and a MathML text one still keeps mglyph and
// malignmark foreign.
bool TreeModel::htmlRulesFor(const Tag& tag, const ElementInfo& info) const {
    if (currentIsHtml()) return true;
    const Element& cur = stack_.back();
    if (cur.mathText && info.name != Name::Mglyph && info.name != Name::Malignmark) return true;
    if (cur.ns == Ns::Math && cur.name == Name::AnnotationXml && info.name == Name::Svg) return true;
    (void)tag;
    return cur.htmlIntegration;
}

bool TreeModel::isBreakout(std::string_view text, const Tag& tag, const ElementInfo& info) const {
    if (info.flags & kBreakout) return true;
    // A font tag leaves foreign content only with one of these attributes: with color it breaks
    // out, with just an id it stays foreign.
    if (info.name == Name::Font) {
        return tag.find(text, "color") || tag.find(text, "face") || tag.find(text, "size");
    }
    return false;
}

// The element it stops at stays open. If none qualifies the stack runs empty, which counts as HTML
// content.
void TreeModel::popToHtmlOrIntegration() {
    while (!stack_.empty()) {
        const Element& e = stack_.back();
        if (e.ns == Ns::Html || e.htmlIntegration || e.mathText) return;
        stack_.pop_back();
    }
}

void TreeModel::push(const Tag& tag, const ElementInfo& info, Ns ns, bool htmlIntegration, bool mathText) {
    // Only the hash of the name is kept, so the entry does not depend on the Tag, which can be
    // reused at once.
    stack_.push_back(Element{tag.nameHash, info.flags, info.name, ns, htmlIntegration, mathText});
}

// Mirrors the decisions of startTag and htmlStartTag without their pops and pushes; a change to
// the select rules there has to be made here too.
Placement TreeModel::placementOf(std::string_view text, const Tag& tag, const ElementInfo& info) const {
    if (!htmlRulesFor(tag, info) && !isBreakout(text, tag, info)) return Placement::Foreign;
    if (inSelect()) {
        if (info.flags & kScript) return Placement::Html;
        if (info.name == Name::Input || info.name == Name::Keygen || info.name == Name::Textarea) {
            return Placement::Html;  // closes the select first
        }
        if ((info.flags & kSelectKeep) || info.name == Name::Template || info.name == Name::Select) {
            return Placement::Html;
        }
        return Placement::Ignored;
    }
    return Placement::Html;
}

Placement TreeModel::startTag(std::string_view text, const Tag& tag, const ElementInfo& info) {
    if (!htmlRulesFor(tag, info)) {
        if (!isBreakout(text, tag, info)) {
            const Element& cur = stack_.back();
            // A foreign element takes the namespace of its parent, and that decides which
            // integration test applies: the SVG flag counts only below SVG, the encoding and the
            // text flag only below MathML.
            const Ns ns = cur.ns;
            bool integration = false;
            bool mathText = false;
            if (ns == Ns::Svg) {
                integration = (info.flags & kSvgIntegration) != 0;
            } else if (info.name == Name::AnnotationXml) {
                const Attribute* enc = tag.find(text, "encoding");
                integration = enc && isHtmlEncoding(text, *enc);
            } else {
                mathText = (info.flags & kMathText) != 0;
            }
            // In foreign content "/>" really closes the element, so nothing stays open.
            if (!tag.selfClosing) push(tag, info, ns, integration, mathText);
            return Placement::Foreign;
        }
        // A breakout tag first closes the foreign elements around it and is then handled like any
        // HTML start tag.
        popToHtmlOrIntegration();
    }
    return htmlStartTag(text, tag, info);
}

Placement TreeModel::htmlStartTag(std::string_view text, const Tag& tag, const ElementInfo& info) {
    const long select = findSelect();
    if (select >= 0) {
        switch (info.name) {
            case Name::Select:
                // A select inside a select acts as an end tag. popThrough drops the entry at the
                // index and all above it: with the select at 1 in a stack of three, one entry
                // remains. Nothing is pushed.
                popThrough(static_cast<size_t>(select));
                return Placement::Html;
            case Name::Input:
            case Name::Keygen:
            case Name::Textarea:
                popThrough(static_cast<size_t>(select));
                break;  // then as in the body
            case Name::Option:
                if (stack_.back().name == Name::Option) stack_.pop_back();
                push(tag, info, Ns::Html, false, false);
                return Placement::Html;
            case Name::Optgroup:
                // The option goes first because it may lie inside the optgroup that the next line
                // closes. The select underneath keeps back() valid.
                if (stack_.back().name == Name::Option) stack_.pop_back();
                if (stack_.back().name == Name::Optgroup) stack_.pop_back();
                push(tag, info, Ns::Html, false, false);
                return Placement::Html;
            case Name::Template:
                push(tag, info, Ns::Html, false, false);
                return Placement::Html;
            default:
                if (info.flags & kScript) {
                    push(tag, info, Ns::Html, false, false);
                    return Placement::Html;
                }
                if (info.flags & kSelectKeep) {  // hr
                    if (stack_.back().name == Name::Option) stack_.pop_back();
                    if (stack_.back().name == Name::Optgroup) stack_.pop_back();
                    return Placement::Html;
                }
                return Placement::Ignored;
        }
    }
    // The svg or math element itself is placed by HTML rules; the namespace pushed with it makes
    // its content foreign.
    if (info.name == Name::Svg || info.name == Name::Math) {
        if (!tag.selfClosing) push(tag, info, info.name == Name::Svg ? Ns::Svg : Ns::Math, false, false);
        return Placement::Html;
    }
    // Void elements have no content and are never pushed. For other HTML elements a '/' has no
    // effect, so "<div/>" stays open.
    if (info.flags & kVoid) return Placement::Html;
    push(tag, info, Ns::Html, false, false);
    (void)text;
    return Placement::Html;
}

void TreeModel::endTag(const Tag& tag, const ElementInfo& info) {
    if (currentIsHtml()) {
        htmlEndTag(tag, info);
        return;
    }
    // These two end tags break out of foreign content, as in browsers, instead of looking for a
    // foreign element of that name.
    if (info.name == Name::P || info.name == Name::Br) {
        popToHtmlOrIntegration();
        htmlEndTag(tag, info);
        return;
    }
    // Foreign content: close the nearest foreign element of that name, or hand
    // the tag to the HTML rules once the search reaches an HTML element.
    const size_t limit = stack_.size() > kSearchDepth ? stack_.size() - kSearchDepth : 0;
    for (size_t i = stack_.size(); i-- > limit;) {
        const Element& e = stack_[i];
        // Tested before the hash, so an HTML element of the same name is closed by the HTML rules
        // with their boundaries, not directly from here.
        if (e.ns == Ns::Html) {
            htmlEndTag(tag, info);
            return;
        }
        if (e.hash == tag.nameHash) {
            popThrough(i);
            return;
        }
    }
}

void TreeModel::htmlEndTag(const Tag& tag, const ElementInfo& info) {
    const long select = findSelect();
    // While a select is open, end tags other than its own and those of option and optgroup leave
    // the stack alone.
    if (select >= 0) {
        if (info.name == Name::Select) {
            popThrough(static_cast<size_t>(select));
        } else if ((info.name == Name::Option || info.name == Name::Optgroup) && stack_.back().hash == tag.nameHash) {
            stack_.pop_back();
        }
        return;
    }
    // Browsers turn this end tag into a br element, which is void, so there is nothing to pop.
    if (info.name == Name::Br) return;
    // End tags of special elements look for the element in scope; any other
    // end tag stops at the first special element.
    const bool special = (info.flags & kSpecial) != 0;
    const size_t limit = stack_.size() > kSearchDepth ? stack_.size() - kSearchDepth : 0;
    for (size_t i = stack_.size(); i-- > limit;) {
        const Element& e = stack_[i];
        // The match comes before the boundary tests, so an element that is itself a boundary can
        // still be closed by its own tag. The namespace test keeps an HTML end tag from closing a
        // foreign element of the same name.
        if (e.ns == Ns::Html && e.hash == tag.nameHash) {
            popThrough(i);
            return;
        }
        // Foreign elements that can hold HTML stop both kinds of search, so an end tag inside them
        // cannot close what lies outside; other foreign elements are passed over.
        const bool foreignBoundary = e.htmlIntegration || e.mathText || (e.ns == Ns::Math && e.name == Name::AnnotationXml);
        if (special) {
            if (foreignBoundary || (e.ns == Ns::Html && (e.flags & kScopeBoundary))) return;
        } else {
            // With a div open inside a b, "</b>" stops at the div and changes nothing, while
            // "</div>" with a b open inside the div closes both.
            if (foreignBoundary || (e.ns == Ns::Html && (e.flags & kSpecial))) return;
        }
    }
}

}  // namespace fq::html
