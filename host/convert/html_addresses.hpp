// Attributes that run script through an address rather than a handler: a
// link, form or frame address with the javascript: scheme, and SVG animation
// values that could put such an address into an href while the page runs.
#pragma once

#include <string_view>

#include "convert/html_tokenizer.hpp"

namespace fq::html {

// The scheme a browser would see once references are decoded, leading spaces
// and controls dropped and tabs and newlines removed: javascript: or vbscript:.
bool isScriptAddress(std::string_view attributeValue);

// Sets Attribute::isScriptAddress on href, src, action, formaction and
// xlink:href (any letter case, any quoting) holding a script address, and on
// values, to, from and by of an animation element when any of its
// ";"-separated items is one.
void markScriptAddresses(std::string_view text, Tag& tag);

// <meta http-equiv="refresh">: it sends the page to an address of its own choosing.
bool isRefresh(std::string_view text, const Tag& tag);

}  // namespace fq::html
