/*
 * Turns requests and answers into flat byte strings and back, for exchange with a worker process.
 * The encoders append fields with putU32, putText and putDouble, and the decoders take them off in
 * the same order through a Reader, so a change of layout has to be made on both sides. An answer
 * starts with a status byte, which body() strips before a decoder reads the fields. Lengths and
 * ranges are checked before values are cast or used to reserve memory, and a bad frame comes back
 * as an error value.
 */
#include "convert/parse_protocol.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace fq::parse {
namespace {

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void putText(std::string& out, std::string_view text) {
    putU32(out, static_cast<uint32_t>(text.size()));
    out.append(text);
}

// The bits are copied into an integer so that shifting fixes the byte order whatever the machine's
// own order is; f64() reverses this exactly.
void putDouble(std::string& out, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// Reads forward through a frame; every read says whether the bytes were there.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}
    bool u8(uint8_t& v) {
        if (data_.size() < 1) return false;
        v = static_cast<uint8_t>(data_[0]);
        data_.remove_prefix(1);
        return true;
    }
    bool u32(uint32_t& v) {
        if (data_.size() < 4) return false;
        v = 0;
        // Starts from the last byte because the lowest comes first in the frame: bytes 01 02 00 00
        // give 0x0201, which is 513.
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data_[i]);
        data_.remove_prefix(4);
        return true;
    }
    bool f64(double& v) {
        if (data_.size() < 8) return false;
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(data_[i]);
        std::memcpy(&v, &bits, sizeof v);
        data_.remove_prefix(8);
        return true;
    }
    // The result views the frame and copies nothing, so it lasts only as long as the frame does.
    // The size check must come first, since remove_prefix past the end is undefined.
    bool bytes(size_t n, std::string_view& v) {
        if (data_.size() < n) return false;
        v = data_.substr(0, n);
        data_.remove_prefix(n);
        return true;
    }
    // The claimed length is held against the bytes left before anything is copied, so a huge
    // length in a short frame allocates nothing. After a failure the length may already be
    // consumed, so callers give up rather than retry.
    bool text(std::string& v) {
        uint32_t n = 0;
        std::string_view got;
        if (!u32(n) || !bytes(n, got)) return false;
        v.assign(got);
        return true;
    }
    std::string_view rest() const { return data_; }
    bool atEnd() const { return data_.empty(); }

private:
    std::string_view data_;
};

// The body of a successful answer, or the worker's error, or kMalformedAnswer.
Expected<std::string_view> body(std::string_view answer) {
    if (answer.empty()) return fail(kMalformedAnswer);
    const auto status = static_cast<uint8_t>(answer[0]);
    answer.remove_prefix(1);
    if (status == 0) return answer;
    // A status of 1 with no text after it counts as malformed, as does any status above 1.
    if (status != 1 || answer.empty()) return fail(kMalformedAnswer);
    return fail(std::string(answer.substr(0, kMaxErrorText)));
}

}  // namespace

std::string encodeRequest(Kind kind, std::string_view label, std::string_view bytes, uint32_t boxWidth,
                          uint32_t boxHeight) {
    std::string out;
    // 13 is the fixed part: 1 byte of kind, 4 of label length and 4 for each box side.
    out.reserve(13 + label.size() + bytes.size());
    out.push_back(static_cast<char>(kind));
    putText(out, label);
    putU32(out, boxWidth);
    putU32(out, boxHeight);
    out.append(bytes);
    return out;
}

Expected<Request> decodeRequest(std::string_view frame) {
    Reader r(frame);
    Request out;
    uint8_t kind = 0;
    // The kind is held to the enum's values, 1 to 4, before the cast below. The reads run left to
    // right and stop at the first failure, so their order is the frame's layout.
    if (!r.u8(kind) || kind < 1 || kind > 4 || !r.text(out.label) || !r.u32(out.boxWidth) || !r.u32(out.boxHeight)) {
        return fail("malformed request");
    }
    out.kind = static_cast<Kind>(kind);
    // Not copied: the caller must keep the frame alive while it uses the request.
    out.bytes = r.rest();
    return out;
}

std::string encodeError(std::string_view text) {
    std::string out(1, '\1');
    // Empty text gets a substitute because body() would take a lone status byte for a malformed
    // answer.
    out.append(text.empty() ? std::string_view("unknown error") : text.substr(0, kMaxErrorText));
    return out;
}

std::string encodeDetails(const ImageDetails& details) {
    std::string out(1, '\0');
    putU32(out, static_cast<uint32_t>(details.exif.size()));
    for (const auto& kv : details.exif) {
        putText(out, kv.k);
        putText(out, kv.v);
    }
    out.push_back(details.gps ? '\1' : '\0');
    if (details.gps) {
        putDouble(out, (*details.gps)[0]);
        putDouble(out, (*details.gps)[1]);
    }
    return out;
}

std::string encodeText(std::string_view text) {
    std::string out(1, '\0');
    out.append(text);
    return out;
}

std::string encodePicture(const PicturePreview& picture) {
    std::string out(1, '\0');
    out.push_back(picture.full ? '\1' : '\0');
    putU32(out, static_cast<uint32_t>(picture.width));
    putU32(out, static_cast<uint32_t>(picture.height));
    // The length has a single byte, so a type must stay under 256 characters; "image/jpeg" takes
    // 10. An empty type writes 0.
    out.push_back(static_cast<char>(picture.type.size()));
    out.append(picture.type);
    out.append(picture.data);
    return out;
}

std::string encodePixels(const PicturePixels& pixels) {
    std::string out(1, '\0');
    putU32(out, static_cast<uint32_t>(pixels.width));
    putU32(out, static_cast<uint32_t>(pixels.height));
    out.push_back(pixels.alpha ? '\1' : '\0');
    out.append(pixels.rows);
    return out;
}

Expected<PicturePixels> decodePixels(std::string_view answer) {
    Reader r(TRY(body(answer)));
    uint32_t w = 0, h = 0;
    uint8_t alpha = 0;
    if (!r.u32(w) || !r.u32(h) || !r.u8(alpha) || alpha > 1 || w == 0 || h == 0) return fail(kMalformedAnswer);
    // A 2 by 3 picture without alpha must bring exactly 18 bytes. Sides up to INT32_MAX cannot
    // overflow this product; larger ones can, as 2^31 by 2^31 with alpha wraps to 0, so the side
    // checks below are needed as well as the size comparison.
    const uint64_t size = uint64_t{w} * h * (alpha ? 4 : 3);
    if (size > kMaxPixelBytes || r.rest().size() != size || w > INT32_MAX || h > INT32_MAX) {
        return fail(kMalformedAnswer);
    }
    return PicturePixels{static_cast<int>(w), static_cast<int>(h), alpha == 1, std::string(r.rest())};
}

Expected<ImageDetails> decodeDetails(std::string_view answer) {
    Reader r(TRY(body(answer)));
    ImageDetails out;
    uint32_t count = 0;
    if (!r.u32(count)) return fail(kMalformedAnswer);
    // Each line takes at least 8 bytes, so a huge count cannot reserve much.
    if (count > r.rest().size() / 8) return fail(kMalformedAnswer);
    out.exif.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        KV kv;
        if (!r.text(kv.k) || !r.text(kv.v)) return fail(kMalformedAnswer);
        out.exif.push_back(std::move(kv));
    }
    uint8_t hasGps = 0;
    if (!r.u8(hasGps) || hasGps > 1) return fail(kMalformedAnswer);
    if (hasGps) {
        double lat = 0, lon = 0;
        if (!r.f64(lat) || !r.f64(lon)) return fail(kMalformedAnswer);
        // The isfinite tests are needed because NaN compares false with everything and would pass
        // both range checks.
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) {
            return fail(kMalformedAnswer);
        }
        out.gps = std::array<double, 2>{lat, lon};
    }
    // Leftover bytes mean the count or a length disagreed with the content, so the whole answer is
    // refused.
    if (!r.atEnd()) return fail(kMalformedAnswer);
    return out;
}

// The copy detaches the text from the answer's buffer. An empty text after a 0 status is a valid
// result, not an error.
Expected<std::string> decodeText(std::string_view answer) { return std::string(TRY(body(answer))); }

Expected<PicturePreview> decodePicture(std::string_view answer) {
    Reader r(TRY(body(answer)));
    PicturePreview out;
    uint8_t full = 0, typeSize = 0;
    uint32_t w = 0, h = 0;
    std::string_view type;
    if (!r.u8(full) || full > 1 || !r.u32(w) || !r.u32(h) || !r.u8(typeSize) || !r.bytes(typeSize, type)) {
        return fail(kMalformedAnswer);
    }
    // The page lays the picture out at this size.
    constexpr uint32_t kMaxSide = 1u << 20;
    // This bound also keeps the casts to int below within range.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return fail(kMalformedAnswer);
    out.full = full == 1;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    if (out.full) {
        // A picture that is shown itself carries neither type nor data, so either one breaks the
        // frame.
        if (!type.empty() || !r.atEnd()) return fail(kMalformedAnswer);
        return out;
    }
    // The type goes into a data: address the page loads.
    if (type != "image/jpeg" && type != "image/png") return fail(kMalformedAnswer);
    if (r.atEnd()) return fail(kMalformedAnswer);
    out.type = std::string(type);
    out.data = std::string(r.rest());
    return out;
}

}  // namespace fq::parse
