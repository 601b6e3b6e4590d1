// folioquill-parse: parses document bytes for the program (picture details,
// Word text, picture copies, a picture's pixels for the clipboard), one request after another until its input
// ends (see convert/parse_protocol.hpp). It confines itself before reading
// a request: a document that takes over a parser finds no files, no network
// and no other program.
#include <cstdio>
#include <string>

#include "common/helper_process.hpp"
#include "convert/docx.hpp"
#include "convert/exif.hpp"
#include "convert/parse_protocol.hpp"
#include "convert/picture_pixels.hpp"
#include "convert/picture_preview.hpp"
#include "sandbox/confine.hpp"

namespace {

// Processor time for one request; the program's deadline is shorter, this
// holds should the program itself be stopped.
constexpr unsigned kCpuSecondsPerRequest = 30;

std::string answer(const fq::parse::Request& request) {
    using fq::parse::Kind;
    switch (request.kind) {
        case Kind::Details:
            return fq::parse::encodeDetails(fq::readExifOfBytes(request.bytes));
        case Kind::WordText: {
            auto text = fq::docxTextOfBytes(request.bytes);
            return text ? fq::parse::encodeText(*text) : fq::parse::encodeError(text.error());
        }
        case Kind::PictureCopy: {
            auto copy = fq::makePicturePreviewOfBytes(request.bytes, request.label, static_cast<int>(request.boxWidth),
                                                      static_cast<int>(request.boxHeight));
            return copy ? fq::parse::encodePicture(*copy) : fq::parse::encodeError(copy.error());
        }
        case Kind::Pixels: {
            auto pixels = fq::decodePicturePixels(request.bytes, request.label);
            return pixels ? fq::parse::encodePixels(*pixels) : fq::parse::encodeError(pixels.error());
        }
    }
    return fq::parse::encodeError("unknown request");
}

}  // namespace

int main() {
    auto confined = fq::sandbox::confine();
    if (!confined) {
        std::fprintf(stderr, "folioquill-parse: could not confine itself: %s\n", confined.error().c_str());
        return 4;
    }
    if (!confined->landlock) std::fprintf(stderr, "folioquill-parse: %s\n", confined->landlockMissing.c_str());
    return fq::serveRequests(fq::kMaxPictureBytes + 65536, [](std::string_view frame) -> std::optional<std::string> {
        auto request = fq::parse::decodeRequest(frame);
        if (!request) return fq::parse::encodeError(request.error());
        if (auto limited = fq::sandbox::limitNextCpu(kCpuSecondsPerRequest); !limited) {
            return fq::parse::encodeError(limited.error());
        }
        return answer(*request);
    });
}
