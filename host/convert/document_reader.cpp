/*
 * Turns a file's path into picture details, text or pixels through a pool of helper processes.
 * Unless local parsers are set, each public call reads the file under one size bound, encodes a
 * request, passes it to ask and decodes the answer. ask turns helper failures into short texts,
 * which the callers pass on, prefix with the path or drop.
 */
#include "convert/document_reader.hpp"

#include "common/file_io.hpp"
#include "convert/parse_protocol.hpp"
#include "core/helpers.hpp"
#include "core/paths.hpp"

namespace fq {

// The pool is built from worker_, since the parameter has been moved from; this needs worker_
// declared before pool_.
DocumentReader::DocumentReader(std::string worker, int deadlineMs)
    : worker_(std::move(worker)),
      deadlineMs_(deadlineMs),
      pool_(std::make_shared<HelperPool>(worker_, std::vector<std::string>{"folioquill-parse"})) {}

Expected<std::string> DocumentReader::ask(const std::string& request) const {
    if (worker_.empty()) return fail(std::string("could not start the document reader: no helper was named"));
    auto answer = pool_->ask(request, deadlineMs_);
    // This relies on the "spawn PROGRAM: reason" form of sys::spawn's errors; other failures
    // become kReaderStopped.
    if (!answer && answer.error().starts_with("spawn ")) {
        return fail("could not start the document reader: " +
                    (isRunnableFile(worker_) ? answer.error() : missingHelperText(baseName(worker_))));
    }
    if (!answer) return fail(kReaderStopped);
    // The outer value is missing on failure, the inner one when time ran out.
    if (!*answer) return fail(kReaderTooSlow);
    return std::move(**answer);
}

ImageDetails DocumentReader::details(const std::string& path) const {
    if (local_) return local_->details(path);
    // The details sit near the start; a picture too large to hand over has none.
    auto bytes = readSmallFile(path, kMaxPictureBytes);
    if (!bytes) return {};
    auto answer = ask(parse::encodeRequest(parse::Kind::Details, path, *bytes));
    if (!answer) return {};
    auto details = parse::decodeDetails(*answer);
    return details ? std::move(*details) : ImageDetails{};
}

Expected<std::string> DocumentReader::wordText(const std::string& path) const {
    if (local_) return local_->wordText(path);
    // TRY hands the read error on unchanged, where the picture calls replace it with their own
    // text.
    const auto bytes = TRY(readSmallFile(path, kMaxPictureBytes));
    return parse::decodeText(TRY(ask(parse::encodeRequest(parse::Kind::WordText, path, bytes))));
}

Expected<PicturePreview> DocumentReader::pictureCopy(const std::string& path, int boxWidth, int boxHeight) const {
    if (local_) return local_->pictureCopy(path, boxWidth, boxHeight);
    // Checked before the read, so a refused box costs neither file access nor a helper call.
    TRY(checkPictureBox(boxWidth, boxHeight));
    auto bytes = readSmallFile(path, kMaxPictureBytes);
    if (!bytes) return fail("not a picture: " + path);
    auto answer = ask(parse::encodeRequest(parse::Kind::PictureCopy, path, *bytes, static_cast<uint32_t>(boxWidth),
                                           static_cast<uint32_t>(boxHeight)));
    if (!answer) return fail("could not read the picture: " + path + ": " + answer.error());
    return parse::decodePicture(*answer);
}

Expected<PicturePixels> DocumentReader::picturePixels(const std::string& path) const {
    // The read precedes the local branch because the local pixel parser takes bytes, while the
    // other three take a path.
    auto bytes = readSmallFile(path, kMaxPictureBytes);
    if (!bytes) return fail("not a picture: " + path);
    if (local_) return local_->pixels(*bytes, path);
    auto answer = ask(parse::encodeRequest(parse::Kind::Pixels, path, *bytes));
    if (!answer) return fail("could not read the picture: " + path + ": " + answer.error());
    return parse::decodePixels(*answer);
}

}  // namespace fq
