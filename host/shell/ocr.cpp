/*
 * Runs the recognition worker on one picture and rewrites its output into the JSON record for the
 * page. runOcr opens the picture and hands it to the child process, and ocrAnswer chooses between
 * the child's record and a failure text. readRecord and readBox rebuild the record field by field,
 * so unknown keys are dropped and a wrong type refuses the whole answer. ocrDoneScript wraps the
 * resulting text as a call into the page. No state is kept between calls.
 */
#include "shell/ocr.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>

#include "common/unique_fd.hpp"

#include "core/helpers.hpp"
#include "core/paths.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;

// The cast to unsigned char matters: tolower is undefined for a negative char, which a byte of
// UTF-8 text can be.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The member named key without regard to case; nullptr when missing.
const Json* member(const Json& object, const std::string& key) {
    // key has to be given in lower case, as just the object's own names are lowered; of "X" and
    // "x" in one object the first wins.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (lower(it.key()) == key) return &it.value();
    }
    return nullptr;
}

// A missing or null member leaves out at the caller's default and still counts as well formed.
// False means a wrong type: "x": "12" makes the caller refuse the box.
bool readNumber(const Json& object, const std::string& key, double& out) {
    const Json* v = member(object, key);
    if (!v || v->is_null()) return true;
    if (!v->is_number()) return false;
    out = v->get<double>();
    return true;
}

bool readString(const Json& object, const std::string& key, std::string& out) {
    const Json* v = member(object, key);
    if (!v || v->is_null()) return true;
    if (!v->is_string()) return false;
    out = v->get<std::string>();
    return true;
}

// One box with its text, keys in the record's order; nullopt when not of the shape.
std::optional<Json> readBox(const Json& in, bool withWords) {
    if (!in.is_object()) return std::nullopt;
    std::string text;
    double x = 0, y = 0, w = 0, h = 0;
    if (!readString(in, "text", text) || !readNumber(in, "x", x) || !readNumber(in, "y", y) ||
        !readNumber(in, "w", w) || !readNumber(in, "h", h)) {
        return std::nullopt;
    }
    Json out{{"text", text}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
    if (withWords) {
        // Starts as an array, so a line without words gives [] and not null.
        Json words = Json::array();
        if (const Json* list = member(in, "words"); list && !list->is_null()) {
            if (!list->is_array()) return std::nullopt;
            for (const auto& word : *list) {
                // Words are read with withWords false, which ends the recursion one level down and
                // ignores a word's own "words".
                auto read = readBox(word, false);
                if (!read) return std::nullopt;
                words.push_back(std::move(*read));
            }
        }
        out["words"] = std::move(words);
    }
    return out;
}

std::optional<Json> readRecord(const std::string& output) {
    // Parsed without exceptions: malformed output comes back as a discarded value, tested next.
    const Json in = Json::parse(output, nullptr, false);
    if (in.is_discarded() || !in.is_object()) return std::nullopt;
    Json lines = Json::array();
    std::string text;
    if (const Json* list = member(in, "lines"); list && !list->is_null()) {
        if (!list->is_array()) return std::nullopt;
        for (const auto& line : *list) {
            auto read = readBox(line, true);
            if (!read) return std::nullopt;
            // Tests lines and not text, so an empty first line keeps its place: "" and "World"
            // give "\nWorld".
            if (!lines.empty()) text += '\n';
            text += (*read)["text"].get<std::string>();
            lines.push_back(std::move(*read));
        }
    }
    double width = 0, height = 0;
    std::string lang, error;
    if (!readNumber(in, "width", width) || !readNumber(in, "height", height) || !readString(in, "lang", lang) ||
        !readString(in, "error", error)) {
        return std::nullopt;
    }
    Json out{{"lines", std::move(lines)}, {"width", width}, {"height", height}, {"lang", lang}, {"text", text}};
    if (!error.empty()) out["error"] = error;
    return out;
}

// "lines" is null here, which tells a failed engine from an unreadable picture's []. The error may
// hold raw bytes of the worker's standard error; with replace, invalid UTF-8 becomes U+FFFD where
// dump would otherwise throw.
std::string failed(const std::string& error) {
    Json out{{"lines", nullptr}, {"width", 0}, {"height", 0}, {"lang", ""}, {"text", ""}, {"error", error}};
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// As the worker answers a picture it cannot decode.
std::string unreadable(const std::string& error) {
    Json out{{"lines", Json::array()}, {"width", 0}, {"height", 0}, {"lang", ""}, {"text", ""}, {"error", error}};
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Text of nothing but white space gives "", which lets ocrAnswer fall back to the run's own
// failure reason.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

}  // namespace

std::string ocrAnswer(const ChildRun& run, std::chrono::milliseconds limit) {
    // A readable record counts whatever the exit status.
    if (run.started && !run.tooMuch) {
        if (auto record = readRecord(run.out)) return record->dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    // Reached when there is no usable record; the worker's own words are preferred to the general
    // reason, but exist only if it started.
    if (run.failed()) {
        const std::string err = trimmed(run.err);
        return failed("the OCR engine could not be started: " +
                      (run.started && !err.empty() ? err : run.failure(limit)));
    }
    return failed("the OCR engine gave no readable answer");
}

std::string runOcr(const std::string& worker, const std::string& path, std::chrono::milliseconds limit,
                   std::stop_token stop) {
    // Said plainly: the system's "No such file or directory" names no remedy.
    if (!isRunnableFile(worker)) return failed("the OCR engine could not be started: " + missingHelperText(baseName(worker)));
    // The confined worker opens nothing of the user's: it reads the file as its input.
    const UniqueFd picture(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!picture) return unreadable("the picture could not be read: " + std::string(std::strerror(errno)));
    ChildOptions options;
    options.limit = limit;
    // Just the descriptor's number is passed; picture stays in scope until runChild has returned,
    // so the file is open for the whole run.
    options.in = picture.get();
    // Tesseract's threads only fight each other on a small machine.
    options.env = {"OMP_THREAD_LIMIT=1"};
    return ocrAnswer(runChild(worker, {}, options, std::move(stop)), limit);
}

// record goes in unquoted as a JavaScript expression, so it must be valid JSON, as ocrAnswer
// returns it. The window.lk test makes the call do nothing while the page has no such object.
std::string ocrDoneScript(int64_t id, const std::string& record) {
    return "window.lk && window.lk.ocrDone(" + std::to_string(id) + ", " + record + ")";
}

std::string ocrWorkerFor(const std::string& exe) { return helperPath(exe, "folioquill-ocr"); }

}  // namespace fq
