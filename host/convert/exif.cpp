#include "convert/exif.hpp"

#include <exiv2/exiv2.hpp>
#include <functional>
#include <mutex>

#include "convert/exif_format.hpp"

namespace fq {
namespace {

using exif::Readings;

// Pictures are read on worker threads: the library's XMP parser must be set
// up once before any of them uses it.
void muteLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

const Exiv2::Value* findValue(const Exiv2::ExifData& data, const char* key) {
    const auto it = data.findKey(Exiv2::ExifKey(key));
    if (it == data.end()) return nullptr;
    return &it->value();
}

// Empty when missing; text tags trimmed of NULs and white space; other types by their text form.
std::string readText(const Exiv2::ExifData& data, const char* key) {
    const Exiv2::Value* v = findValue(data, key);
    if (!v) return {};
    if (v->typeId() == Exiv2::asciiString) {
        if (const auto* s = dynamic_cast<const Exiv2::StringValueBase*>(v)) return exif::trimText(s->value_);
    }
    return exif::trimQuotes(v->toString());
}

template <class V>
const V* as(const Exiv2::Value& v) {
    return dynamic_cast<const V*>(&v);
}

template <class RationalValue>
std::optional<double> rationalAt(const Exiv2::Value& v, long i) {
    const auto* r = as<RationalValue>(v);
    if (!r) return std::nullopt;
    const auto [num, den] = r->value_.at(i);
    if (den == 0) return std::nullopt;
    return static_cast<double>(num) / den;
}

// The i-th value as a number: integers and reals as they are, rationals divided
// out (nothing for a zero denominator), text and bytes give nothing.
std::optional<double> numberAt(const Exiv2::Value& v, long i) {
    if (v.count() <= i) return std::nullopt;
    switch (v.typeId()) {
        case Exiv2::unsignedByte:
        case Exiv2::signedByte:
        case Exiv2::unsignedShort:
        case Exiv2::signedShort:
        case Exiv2::unsignedLong:
        case Exiv2::signedLong:
        case Exiv2::tiffIfd:
            return static_cast<double>(v.toLong(i));
        case Exiv2::unsignedRational:
            return rationalAt<Exiv2::URationalValue>(v, i);
        case Exiv2::signedRational:
            return rationalAt<Exiv2::RationalValue>(v, i);
        case Exiv2::tiffFloat:
            if (const auto* f = as<Exiv2::FloatValue>(v)) return f->value_.at(i);
            return std::nullopt;
        case Exiv2::tiffDouble:
            if (const auto* d = as<Exiv2::DoubleValue>(v)) return d->value_.at(i);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<double> readNumber(const Exiv2::ExifData& data, const char* key) {
    const Exiv2::Value* v = findValue(data, key);
    return v ? numberAt(*v, 0) : std::nullopt;
}

// Degrees, minutes and seconds; negative for the southern or western reference.
std::optional<double> readDegrees(const Exiv2::ExifData& data, const char* key, const char* refKey,
                                  const char* negativeRef) {
    const Exiv2::Value* v = findValue(data, key);
    if (!v) return std::nullopt;
    const auto d = numberAt(*v, 0), m = numberAt(*v, 1), s = numberAt(*v, 2);
    if (!d || !m || !s) return std::nullopt;
    const double degrees = *d + *m / 60 + *s / 3600;
    return readText(data, refKey) == negativeRef ? -degrees : degrees;
}

Readings gather(const Exiv2::ExifData& data) {
    Readings r;
    r.make = readText(data, "Exif.Image.Make");
    r.model = readText(data, "Exif.Image.Model");
    r.lens = readText(data, "Exif.Photo.LensModel");
    if (findValue(data, "Exif.Photo.DateTimeOriginal"))
        r.taken = readText(data, "Exif.Photo.DateTimeOriginal");
    else if (findValue(data, "Exif.Image.DateTime"))
        r.taken = readText(data, "Exif.Image.DateTime");
    r.exposureTime = readNumber(data, "Exif.Photo.ExposureTime");
    r.fNumber = readNumber(data, "Exif.Photo.FNumber");
    r.iso = readNumber(data, "Exif.Photo.ISOSpeedRatings");
    r.focalLength = readNumber(data, "Exif.Photo.FocalLength");
    r.orientation = readNumber(data, "Exif.Image.Orientation");
    r.software = readText(data, "Exif.Image.Software");
    const auto lat = readDegrees(data, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", "S");
    const auto lon = readDegrees(data, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", "W");
    if (lat && lon) r.position = std::array<double, 2>{*lat, *lon};
    return r;
}

// Never throws: damaged data or a tag that cannot be read gives nothing at
// all, not half the lines.
ImageDetails detailsOf(const std::function<Exiv2::Image::AutoPtr()>& open) {
    muteLibraryMessages();
    try {
        Exiv2::Image::AutoPtr image = open();
        if (!image.get()) return {};
        // Other containers may carry EXIF too, but only these are read.
        if (image->imageType() != Exiv2::ImageType::jpeg && image->imageType() != Exiv2::ImageType::tiff) return {};
        image->readMetadata();
        const Exiv2::ExifData& data = image->exifData();
        if (data.empty()) return {};
        return exif::detailsFrom(gather(data));
    } catch (...) {
        return {};
    }
}

}  // namespace

ImageDetails readExif(const std::string& path) {
    return detailsOf([&] {
        // A FileIo of our own, so the path is never taken for a web address.
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
        return Exiv2::ImageFactory::open(std::move(io));
    });
}

ImageDetails readExifOfBytes(std::string_view bytes) {
    return detailsOf([&] {
        return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()),
                                         static_cast<long>(bytes.size()));
    });
}

}  // namespace fq
