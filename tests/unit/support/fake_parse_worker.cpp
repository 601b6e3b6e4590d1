// A stand-in for folioquill-parse that misbehaves as a taken-over or broken
// one would, chosen by the request's label (the file's name): it dies in
// the middle, spins, answers garbage, or answers well.
#include <csignal>
#include <string>
#include <unistd.h>

#include "common/helper_process.hpp"
#include "convert/parse_protocol.hpp"

int main() {
    return fq::serveRequests(uint64_t{1} << 30, [](std::string_view frame) -> std::optional<std::string> {
        auto request = fq::parse::decodeRequest(frame);
        if (!request) return std::nullopt;
        const std::string name = request->label.substr(request->label.rfind('/') + 1);
        const auto stem = name.substr(0, name.find('.'));
        if (stem == "killed") raise(SIGKILL);
        if (stem == "crash") raise(SIGSEGV);
        if (stem == "spin") {
            static volatile unsigned long turns = 0;
            for (;;) turns = turns + 1;
        }
        if (stem == "garbage") return std::string("\x07garbage");
        if (stem == "html") return fq::parse::encodePicture({false, 10, 10, "text/html", "<script>"});
        if (stem == "endless") {
            // A length it never sends, then the end.
            (void)!write(1, fq::frameLength(uint64_t{1} << 40).data(), 8);
            _exit(0);
        }
        if (stem == "twice") {
            // Two answers to one request, in one write so they arrive together.
            const std::string text = fq::parse::encodeText("one");
            const std::string frame = fq::frameLength(text.size()) + text;
            (void)!write(1, (frame + frame).data(), frame.size() * 2);
            _exit(0);
        }
        switch (request->kind) {
            case fq::parse::Kind::Details:
                return fq::parse::encodeDetails({{{"Camera", "fake"}}, std::nullopt});
            case fq::parse::Kind::WordText:
                return fq::parse::encodeText("text of " + name);
            case fq::parse::Kind::PictureCopy:
                return fq::parse::encodePicture({false, 4000, 3000, "image/jpeg", "\xff\xd8"});
        }
        return std::nullopt;
    });
}
