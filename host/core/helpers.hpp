// Where the program's helper programs (folioquill-render, folioquill-ocr, ...)
// are. An installed program keeps them out of the user's PATH in
// <prefix>/libexec/folioquill beside <prefix>/bin; the build folder and the
// release archive keep them beside the program.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

// The package that brings the helpers, named by the missing-helper text.
inline constexpr const char* kPackageName = "folioquill";

// The places to look for helper name, in order, for the program at exe
// (a cleaned absolute path).
std::vector<std::string> helperCandidates(std::string_view exe, std::string_view name);

// A regular file this process may run.
bool isRunnableFile(const std::string& path);

// The first candidate isProgram accepts; else the first candidate, so that a
// failure to run it names where an installed helper belongs.
std::string helperPath(std::string_view exe, std::string_view name,
                       const std::function<bool(const std::string&)>& isProgram = isRunnableFile);

// "the helper program NAME is missing; reinstall the package folioquill"
std::string missingHelperText(std::string_view name);

}  // namespace fq
