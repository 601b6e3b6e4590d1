/*
 * Writes and reads the byte frames of requests and answers, both ends of the exchange in one place
 * so that their layouts stay in step. The encoders append fields to a string; the decoders go
 * through a Reader, which consumes a view from the front and reports when bytes run out. Each
 * answer decoder first passes the frame to body, which strips the status and turns an error answer
 * into a failure. isNotOpen has to be asked before that, since body treats that status as
 * malformed. Counts are compared with the bytes left before memory is set aside for them.
 */
#include "pdf/pdf_protocol.hpp"

#include <cmath>
#include <cstring>

namespace fq::pdfwire {
namespace {

enum Status : uint8_t { kOk = 0, kError = 1, kNotOpen = 2 };

// Lowest byte first, whatever the machine's own order: 300 is written as 2C 01 00 00.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Sends the bit pattern, so the value arrives exactly, NaN and infinity included; the decoders
// have to refuse those themselves.
void putDouble(std::string& out, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    putU64(out, bits);
}

// Reads forward through a frame; every read says whether the bytes were there.
class Reader {
public:
    // Keeps a view and copies nothing, so the frame must outlive the reader.
    explicit Reader(std::string_view data) : data_(data) {}
    bool u8(uint8_t& v) {
        if (data_.empty()) return false;
        v = static_cast<uint8_t>(data_[0]);
        data_.remove_prefix(1);
        return true;
    }
    bool u32(uint32_t& v) {
        uint64_t wide = 0;
        if (!number(4, wide)) return false;
        v = static_cast<uint32_t>(wide);
        return true;
    }
    bool u64(uint64_t& v) { return number(8, v); }
    bool f64(double& v) {
        uint64_t bits = 0;
        if (!number(8, bits)) return false;
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    // A 4-byte length, then that many bytes. When the length is too large its own 4 bytes are
    // already consumed, so a reader that has failed cannot be used to try again.
    bool text(std::string& v) {
        uint32_t n = 0;
        if (!u32(n) || data_.size() < n) return false;
        v.assign(data_.substr(0, n));
        data_.remove_prefix(n);
        return true;
    }
    size_t left() const { return data_.size(); }
    std::string_view rest() const { return data_; }

private:
    bool number(int size, uint64_t& v) {
        if (data_.size() < static_cast<size_t>(size)) return false;
        v = 0;
        // Goes from the last byte to the first, since the last is the highest. The cast to
        // unsigned char matters: a byte such as 0xFF could otherwise be sign-extended and fill the
        // upper bits with ones.
        for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data_[i]);
        data_.remove_prefix(static_cast<size_t>(size));
        return true;
    }
    std::string_view data_;
};

std::string head(Kind kind, uint64_t document) {
    std::string out(1, static_cast<char>(kind));
    putU64(out, document);
    return out;
}

// The body of a successful answer, or the helper's error, or kMalformedPdfAnswer.
Expected<std::string_view> body(std::string_view answer) {
    // The returned view points into the caller's answer and lives no longer than it does.
    if (answer.empty()) return fail(kMalformedPdfAnswer);
    const auto status = static_cast<uint8_t>(answer[0]);
    answer.remove_prefix(1);
    if (status == kOk) return answer;
    // An error without text counts as malformed, as does a status other than 0 or 1, kNotOpen
    // included.
    if (status != kError || answer.empty()) return fail(kMalformedPdfAnswer);
    return fail(std::string(answer.substr(0, kMaxPdfErrorText)));
}

// The finite test also turns away infinity, which v > 0 alone would let through.
bool usableSide(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

std::string encodeSizesRequest(uint64_t document, std::string_view label) {
    std::string out = head(Kind::Sizes, document);
    // The label has no length field: it is the last field and runs to the end of the frame.
    out.append(label);
    return out;
}

std::string encodePageRequest(uint64_t document, uint32_t index, uint32_t width) {
    std::string out = head(Kind::Page, document);
    putU32(out, index);
    putU32(out, width);
    return out;
}

std::string encodeTextRequest(uint64_t document, uint32_t index) {
    std::string out = head(Kind::Text, document);
    putU32(out, index);
    return out;
}

Expected<Request> decodeRequest(std::string_view frame) {
    Reader in(frame);
    uint8_t kind = 0;
    Request out;
    if (!in.u8(kind) || !in.u64(out.document)) return fail("malformed request");
    // A byte that names no Kind can be held here too; it matches no case and ends at the failure
    // below the switch.
    out.kind = static_cast<Kind>(kind);
    switch (out.kind) {
        case Kind::Sizes:
            out.label.assign(in.rest());
            return out;
        case Kind::Page:
            // Bytes left over are refused as well, so a frame must have exactly the length of its
            // kind. Whether the index exists in the document is not checked here.
            if (!in.u32(out.index) || !in.u32(out.width) || in.left()) return fail("malformed request");
            return out;
        case Kind::Text:
            if (!in.u32(out.index) || in.left()) return fail("malformed request");
            return out;
    }
    return fail("malformed request");
}

std::string encodeError(std::string_view text) {
    std::string out(1, static_cast<char>(kError));
    out.append(text.substr(0, kMaxPdfErrorText));
    // An empty text is replaced because body would take an error answer without one as malformed.
    if (text.empty()) out.append("unknown error");
    return out;
}

std::string encodeNotOpen() { return std::string(1, static_cast<char>(kNotOpen)); }

// The length must be exactly 1, so a status 2 with bytes after it does not pass and is later
// refused by body.
bool isNotOpen(std::string_view answer) { return answer.size() == 1 && static_cast<uint8_t>(answer[0]) == kNotOpen; }

std::string encodeSizes(const std::vector<PdfPageSize>& pages) {
    std::string out(1, static_cast<char>(kOk));
    // An empty list can be written, but decodeSizes refuses a count of 0.
    putU32(out, static_cast<uint32_t>(pages.size()));
    for (const auto& p : pages) {
        putDouble(out, p.width);
        putDouble(out, p.height);
    }
    return out;
}

std::string encodePage(const PdfPicture& picture) {
    std::string out(1, static_cast<char>(kOk));
    putU32(out, static_cast<uint32_t>(picture.width));
    putU32(out, static_cast<uint32_t>(picture.height));
    // The JPEG has no length field either: it is whatever follows the two sides.
    out.append(picture.jpeg);
    return out;
}

std::string encodeText(const std::vector<PdfLine>& lines) {
    std::string out(1, static_cast<char>(kOk));
    putU32(out, static_cast<uint32_t>(lines.size()));
    for (const auto& line : lines) {
        putU32(out, static_cast<uint32_t>(line.size()));
        for (const auto& w : line) {
            for (double v : {w.x, w.y, w.w, w.h}) putDouble(out, v);
            putU32(out, static_cast<uint32_t>(w.text.size()));
            out.append(w.text);
        }
    }
    return out;
}

Expected<std::vector<PdfPageSize>> decodeSizes(std::string_view answer) {
    Reader in(TRY(body(answer)));
    uint32_t count = 0;
    // The count must match the bytes before anything is reserved for it.
    if (!in.u32(count) || count == 0 || in.left() != uint64_t{count} * 16) return fail(kMalformedPdfAnswer);
    // The test above multiplies in 64 bits; in 32 bits a count of 0x10000000 times 16 would wrap
    // to 0 and match an empty rest.
    std::vector<PdfPageSize> pages(count);
    for (auto& p : pages) {
        // The results can be ignored: the exact length check has shown that 16 bytes are there for
        // each page.
        in.f64(p.width);
        in.f64(p.height);
        if (!usableSide(p.width) || !usableSide(p.height)) return fail(kMalformedPdfAnswer);
    }
    return pages;
}

Expected<PdfPicture> decodePage(std::string_view answer) {
    Reader in(TRY(body(answer)));
    uint32_t w = 0, h = 0;
    if (!in.u32(w) || !in.u32(h)) return fail(kMalformedPdfAnswer);
    // Besides the limit on each side, the area is bounded, multiplied in 64 bits so that it cannot
    // wrap.
    if (w < 1 || h < 1 || w > kPdfMaxSide || h > kPdfMaxSide || uint64_t{w} * h > uint64_t(kPdfMaxPixels)) {
        return fail(kMalformedPdfAnswer);
    }
    const std::string_view jpeg = in.rest();
    // FF D8 is the marker that opens a JPEG. Only these bytes are looked at; the picture is not
    // decoded, so its real sides are not compared with w and h.
    if (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF || static_cast<unsigned char>(jpeg[1]) != 0xD8) {
        return fail(kMalformedPdfAnswer);
    }
    return PdfPicture{static_cast<int>(w), static_cast<int>(h), std::string(jpeg)};
}

Expected<std::vector<PdfLine>> decodeText(std::string_view answer) {
    Reader in(TRY(body(answer)));
    uint32_t lineCount = 0;
    if (!in.u32(lineCount)) return fail(kMalformedPdfAnswer);
    std::vector<PdfLine> lines;
    // A line takes at least 4 bytes, a word 36: counts past that are lies.
    if (lineCount > in.left() / 4) return fail(kMalformedPdfAnswer);
    lines.reserve(lineCount);
    for (uint32_t i = 0; i < lineCount; ++i) {
        uint32_t wordCount = 0;
        // A word takes four doubles and a length, 32 + 4 bytes, even with empty text. With 100
        // bytes left, at most 2 words are accepted, which bounds the allocation on the next line.
        if (!in.u32(wordCount) || wordCount > in.left() / 36) return fail(kMalformedPdfAnswer);
        PdfLine line(wordCount);
        for (auto& w : line) {
            if (!in.f64(w.x) || !in.f64(w.y) || !in.f64(w.w) || !in.f64(w.h) || !in.text(w.text)) {
                return fail(kMalformedPdfAnswer);
            }
            // Position and size need only be finite; zero and negative values pass, unlike the
            // page sides in decodeSizes.
            if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.w) || !std::isfinite(w.h)) {
                return fail(kMalformedPdfAnswer);
            }
        }
        lines.push_back(std::move(line));
    }
    // The counts must use up the whole answer; bytes after the last line make it malformed.
    if (in.left()) return fail(kMalformedPdfAnswer);
    return lines;
}

}  // namespace fq::pdfwire
