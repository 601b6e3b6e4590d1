// The page's own files (index.html, its scripts and styles), answered from
// the program itself at folioquill://app/…: the web process reads no file
// of the page's folder.
#pragma once

#include <string>

#include "platform/web_view_host.hpp"

namespace fq {

inline constexpr const char* kPageScheme = "folioquill";
// The page's origin (the documents' door lets it read them).
inline constexpr const char* kPageOrigin = "folioquill://app";
// "folioquill://app/index.html"
std::string pageAddress();
void servePageFiles(WebViewHost& view);

}  // namespace fq
