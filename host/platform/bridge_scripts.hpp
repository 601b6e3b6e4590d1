// The two scripts that carry host calls between the page and the host. Their
// sources are ui/bridge/*.js, embedded in the program at build time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fq {

// The embedded sources: each is one function expression.
std::string_view pageWorldSource();
std::string_view relayWorldSource();

// Defines the bound global functions in the page's own world (top frame only).
std::string pageWorldScript(const std::vector<std::string>& names);

// Runs in a script world of our own, the only one that can reach the host's
// message handler; relays calls made by the page at pageURL and nothing else.
std::string relayWorldScript(const std::string& handlerName, const std::string& pageURL);

}  // namespace fq
