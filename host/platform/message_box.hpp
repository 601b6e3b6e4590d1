// The two message boxes every start-up message and failure goes through.
#pragma once

#include <string>

namespace fq {

void setQuiet(bool quiet);
bool isQuiet();

// Information box titled "Folioquill" (and the text on standard output).
void info(const std::string& text);

// Error box titled "Folioquill" (and the text on standard error), then exit code 1.
[[noreturn]] void fatal(const std::string& text);

}  // namespace fq
