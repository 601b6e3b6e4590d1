// Text recognition for the page: the worker program reads the picture, the
// host turns its answer into the record the page gets (with "text" always
// built here). Every failure is the record's "error"; runOcr never fails.
//
// Record: {"lines": [...] or null, "width", "height", "lang", "text", "error"?}
// Failure texts:
//   "the OCR engine could not be started: " + the worker's trimmed standard
//     error, else why it failed (did not start, exit status, time limit),
//     or missingHelperText when the worker is not there
//   "the OCR engine gave no readable answer"  (it ended well, output not the record)
//   "the picture could not be read: " + the system's reason  (the host could
//     not open it; "lines" is [] as for a picture the worker cannot decode)
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>

#include "common/child_process.hpp"

namespace fq {

inline constexpr std::chrono::milliseconds kOcrLimit{120000};

// The record for one run of the worker, as JSON text.
std::string ocrAnswer(const ChildRun& run, std::chrono::milliseconds limit);

// Runs worker with OMP_THREAD_LIMIT=1 on the file at path (cleaned,
// absolute), opened here and given as its standard input.
std::string runOcr(const std::string& worker, const std::string& path,
                   std::chrono::milliseconds limit = kOcrLimit, std::stop_token stop = {});

// "window.lk && window.lk.ocrDone(ID, RECORD)"
std::string ocrDoneScript(int64_t id, const std::string& record);

// The worker of the program at exe (see core/helpers.hpp).
std::string ocrWorkerFor(const std::string& exe);

}  // namespace fq
