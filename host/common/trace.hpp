// Start-up timestamps for finding where the time goes: with FOLIOQUILL_TRACE=1
// each mark prints "trace <ms since the first mark> <what>" on standard error.
// Without it a mark costs one load of a flag.
#pragma once

#include <string_view>

namespace fq {

void traceMark(std::string_view what);

}  // namespace fq
