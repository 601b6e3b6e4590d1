// Running the desktop's helper programs: found on PATH, run with standard
// input and output on /dev/null, either waited for within a limit or left
// to run on their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace fq {

// The full path of an executable file named name in an absolute folder of
// PATH (empty and relative entries are skipped); "" when there is none. A
// name with a "/" is taken as it is when executable.
std::string findProgram(std::string_view name);

// Runs argv (argv[0] a full path) and waits at most timeoutMs for its end;
// past it the program is killed. Errors: "<argv[0]> ended with code <n>",
// "<argv[0]> ended by signal <n>", "<argv[0]> took longer than <ms> ms", or
// the failed system call.
Status runAndWait(const std::vector<std::string>& argv, int timeoutMs);

// Starts argv (argv[0] a full path) in a session of its own and does not
// wait for it or track it. Fails only when the program could not be started.
Status startDetached(const std::vector<std::string>& argv);

}  // namespace fq
