// A small model of the HTML tree builder: just enough of the stack of open
// elements to know where SVG and MathML content begins and ends and whether a
// start tag lands in HTML, so the cutter reads raw text where a browser does.
// It is a best effort; the cutter stays safe where the model is wrong.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "convert/html_elements.hpp"
#include "convert/html_tokenizer.hpp"

namespace fq::html {

enum class Placement : uint8_t {
    Html,     // inserted as an HTML element
    Foreign,  // inserted as an SVG or MathML element
    Ignored,  // dropped by the parser (inside a select)
};

class TreeModel {
public:
    // Where the start tag would land, without changing the model.
    Placement placementOf(std::string_view text, const Tag& tag, const ElementInfo& info) const;
    // Applies a start tag; answers where it landed.
    Placement startTag(std::string_view text, const Tag& tag, const ElementInfo& info);
    void endTag(const Tag& tag, const ElementInfo& info);
    // In HTML content "<![CDATA[" opens a bogus comment, not a CDATA section.
    bool inHtmlContent() const { return currentIsHtml(); }

private:
    enum class Ns : uint8_t { Html, Svg, Math };
    struct Element {
        uint64_t hash;
        uint32_t flags;
        Name name;
        Ns ns;
        bool htmlIntegration;  // HTML start tags and text go in as HTML
        bool mathText;         // MathML text integration point
    };

    bool currentIsHtml() const { return stack_.empty() || stack_.back().ns == Ns::Html; }
    bool htmlRulesFor(const Tag& tag, const ElementInfo& info) const;
    bool inSelect() const;
    bool isBreakout(std::string_view text, const Tag& tag, const ElementInfo& info) const;
    void popToHtmlOrIntegration();
    void popThrough(size_t index) { stack_.resize(index); }
    Placement htmlStartTag(std::string_view text, const Tag& tag, const ElementInfo& info);
    void htmlEndTag(const Tag& tag, const ElementInfo& info);
    void push(const Tag& tag, const ElementInfo& info, Ns ns, bool htmlIntegration, bool mathText);
    long findSelect() const;

    std::vector<Element> stack_;
};

}  // namespace fq::html
