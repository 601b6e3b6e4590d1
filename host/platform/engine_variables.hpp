// Variables the start sets for the web engine before any thread runs (the
// display's set-up and the engine read them once), and that programs
// started for the user must not inherit.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fq {

using EngineVariables = std::vector<std::pair<std::string, std::string>>;

// Sets those of vars that the user has not set; remembers their names.
void setEngineVariables(const EngineVariables& vars);

// The variables setEngineVariables() set, for programs started for the user.
const std::vector<std::string>& engineVariablesSetHere();

// NO_AT_BRIDGE=1 asks GTK programs not to export their interface to
// assistive technologies. GTK follows it; the engine does not, and connects
// its web process to the accessibility bus anyway, starting the bus's
// registry while the page starts. An empty bus address keeps the web
// process off the bus too. Nothing for any other value.
EngineVariables accessibilityVariables(std::string_view noAtBridge);

}  // namespace fq
