// The host functions, bound in the page's table order (lkCopyImage last:
// the page cannot read a picture file's pixels, so the host copies it).
//
// Answered later, from a background thread (they read files, convert or walk
// folders): lkLoad, lkRender, lkList, lkSearch; lkInstallUpdate unpacks on a
// thread of its own. Every other function runs at
// once on the window's thread: they are quick, or (lkSave, lkStateSet) their
// writes must happen in the order the page made them. Answers still reach
// the page in call order (Bridge).
#pragma once

#include "shell/app.hpp"
#include "shell/bridge.hpp"

namespace fq {

HostFunctions makeHostFunctions(App& app);

// The error of a host function whose feature has not landed yet.
inline constexpr const char* kNotAvailable = "not available yet";

}  // namespace fq
