// The 25 host functions, bound in the page's table order.
#pragma once

#include "shell/app.hpp"
#include "shell/bridge.hpp"

namespace fq {

HostFunctions makeHostFunctions(App& app);

// The error of a host function whose feature has not landed yet.
inline constexpr const char* kNotAvailable = "not available yet";

}  // namespace fq
