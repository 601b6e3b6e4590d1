// How picture details are written: pure rules, no file access.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "convert/exif.hpp"

namespace fq::exif {

// What the reader found, each tag already read by the text or number rule.
struct Readings {
    std::string make;
    std::string model;
    std::string lens;
    std::optional<std::string> taken;  // DateTimeOriginal, else DateTime, as text
    std::optional<double> exposureTime;
    std::optional<double> fNumber;
    std::optional<double> iso;
    std::optional<double> focalLength;
    std::optional<double> orientation;
    std::string software;
    std::optional<std::array<double, 2>> position;  // latitude, longitude
};

// The lines in their fixed order, each only when it has a value, and the position unless it is 0, 0.
ImageDetails detailsFrom(const Readings& r);

// A text tag: NULs removed from its start, cut at the first NUL after that
// (what follows is padding), then white space removed from both ends.
std::string trimText(std::string_view raw);
// Any other tag's text form: double quotes removed from both ends.
std::string trimQuotes(std::string_view text);

// One decimal, exact ties to the even digit, a final ".0" dropped: 4.25 -> 4.2, 12.0 -> 12.
std::string oneDecimal(double x);

std::string cameraName(std::string_view make, std::string_view model);
// "2024:03:05 14:07:09" -> "5 Mar 2024, 14:07:09"; nothing when it is no real date and time.
std::optional<std::string> formatTaken(std::string_view exifDateTime);
std::optional<std::string> formatExposure(double seconds);
std::optional<std::string> formatAperture(double fNumber);
std::optional<std::string> formatIso(double iso);
std::optional<std::string> formatFocalLength(double mm);
std::optional<std::string> orientationLabel(double orientation);
std::string formatLocation(double latitude, double longitude);

}  // namespace fq::exif
