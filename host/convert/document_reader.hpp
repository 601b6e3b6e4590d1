// Parses of document bytes (picture details, Word text, picture copies),
// run in the confined helper folioquill-parse: this process reads the file
// and hands over its bytes, the helper answers (see parse_protocol.hpp).
// A helper that crashes, is killed or misses the deadline gives that
// document an error like a broken file's, and the next call starts a new
// one. Helpers stay running between calls, one per call running at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/expected.hpp"
#include "common/helper_process.hpp"
#include "convert/exif.hpp"
#include "convert/picture_pixels.hpp"
#include "convert/picture_preview.hpp"

namespace fq {

inline constexpr int kParseDeadlineMs = 10000;
inline constexpr const char* kReaderStopped = "the document reader stopped on this file";
inline constexpr const char* kReaderTooSlow = "reading this file took too long";

class DocumentReader {
public:
    // Copies share their helpers. Without a worker every call fails with
    // "could not start the document reader: no helper was named".
    explicit DocumentReader(std::string worker = {}, int deadlineMs = kParseDeadlineMs);
    // Parses in this process: the tests' and benchmarks' reference. Only
    // programs that link the parsers library have it; the program does not.
    static DocumentReader inProcess();

    // Never fails: unreadable details are none.
    ImageDetails details(const std::string& path) const;
    Expected<std::string> wordText(const std::string& path) const;
    // As makePicturePreview.
    Expected<PicturePreview> pictureCopy(const std::string& path, int boxWidth, int boxHeight) const;
    // As decodePicturePixels, for the clipboard.
    Expected<PicturePixels> picturePixels(const std::string& path) const;

    const std::string& worker() const { return worker_; }
    // The helpers waiting for work.
    std::vector<pid_t> idleHelpers() const { return pool_->idlePids(); }

private:
    Expected<std::string> ask(const std::string& request) const;

    // This process's own parsers, in inProcess's readers.
    struct Local {
        ImageDetails (*details)(const std::string&);
        Expected<std::string> (*wordText)(const std::string&);
        Expected<PicturePreview> (*pictureCopy)(const std::string&, int, int);
        Expected<PicturePixels> (*pixels)(std::string_view, const std::string&);
    };

    std::string worker_;
    const Local* local_ = nullptr;
    int deadlineMs_;
    std::shared_ptr<HelperPool> pool_;
};

}  // namespace fq
