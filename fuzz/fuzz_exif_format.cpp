// The picture details' formatting on arbitrary readings: any text, any
// number (NaN, infinities, huge, negative) gives lines without a crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/exif_format.hpp"

namespace {

// Cuts values off the front of the input: each read moves p on and lowers n by the same count, so
// p + n stays the input's end.
struct Bytes {
    const uint8_t* p;
    size_t n;
    // Takes eight bytes as a double's raw bits, so NaN and infinities can come up. With fewer
    // left, one byte gives a whole number from 0 to 255, and an empty input gives 0: ten bytes
    // yield one raw double, two small numbers, then zeros.
    double number() {
        double d = 0;
        if (n < sizeof d) {
            if (n == 0) return 0;
            --n;
            return double(*p++);
        }
        std::memcpy(&d, p, sizeof d);
        p += sizeof d;
        n -= sizeof d;
        return d;
    }
    // Up to the next 0xFF byte.
    std::string text() {
        size_t len = 0;
        while (len < n && p[len] != 0xFF) ++len;
        std::string s(reinterpret_cast<const char*>(p), len);
        // The 0xFF is used up but not returned; without one, the text takes all the rest.
        const size_t used = len < n ? len + 1 : len;
        p += used;
        n -= used;
        return s;
    }
    bool flag() { return n > 0 ? (n--, (*p++ & 1) != 0) : false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    fq::exif::Readings r;
    r.make = in.text();
    r.model = in.text();
    r.lens = in.text();
    r.software = in.text();
    if (in.flag()) r.taken = in.text();
    if (in.flag()) r.exposureTime = in.number();
    if (in.flag()) r.fNumber = in.number();
    if (in.flag()) r.iso = in.number();
    if (in.flag()) r.focalLength = in.number();
    if (in.flag()) r.orientation = in.number();
    // Braces evaluate left to right, so the pair is read in input order.
    if (in.flag()) r.position = std::array<double, 2>{in.number(), in.number()};
    (void)fq::exif::detailsFrom(r);
    (void)fq::exif::trimText(r.make);
    (void)fq::exif::trimQuotes(r.model);
    (void)fq::exif::formatTaken(r.lens);
    const double x = in.number();
    (void)fq::exif::oneDecimal(x);
    (void)fq::exif::formatLocation(x, in.number());
    return 0;
}
