/*
 * Turns a picture's tag readings into labelled lines and a position. detailsFrom does this in one
 * pass: a formatter returns nothing for a reading that can't be shown, and that line is then left
 * out. The two trim functions belong to an earlier step, when tag text is read and before it goes
 * into Readings. No state is kept between calls.
 */
#include "convert/exif_format.hpp"

#include <cmath>
#include <fmt/format.h>

namespace fq::exif {
namespace {

// A fixed ASCII set, so the locale has no say, and a negative char, which std::isspace must not be
// given, simply matches nothing.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimSpace(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Non-finite readings (a real tag can hold them) count as out of range.
bool positive(double x) { return std::isfinite(x) && x > 0; }

// Reads exactly `width` digits at s[at].
std::optional<int> digits(std::string_view s, size_t at, size_t width) {
    // No bounds check here: s must reach at + width, which formatTaken ensures by testing the
    // length first. A sign or blank is no digit, so " 5" gives nothing.
    int v = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// month must be 1 to 12, as it indexes the table. Century years need 400 as a divisor: 2000 is a
// leap year, 1900 is not.
int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::string trimText(std::string_view raw) {
    while (!raw.empty() && raw.front() == '\0') raw.remove_prefix(1);
    // Without a NUL, find gives npos and substr keeps the whole text.
    raw = raw.substr(0, raw.find('\0'));
    return std::string(trimSpace(raw));
}

std::string trimQuotes(std::string_view text) {
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return std::string(text);
}

std::string oneDecimal(double x) {
    std::string s = fmt::format("{:.1f}", x);
    if (s.ends_with(".0")) s.resize(s.size() - 2);
    return s;
}

// Leaves out the make when the model already begins with its first word, ignoring ASCII case:
// "ACME Corp" and "Acme X1" give "Acme X1", but "ACME Corp" and "X1" give "ACME Corp X1". With
// both empty the result is empty, and detailsFrom then adds no line.
std::string cameraName(std::string_view make, std::string_view model) {
    if (make.empty()) return std::string(model);
    if (model.empty()) return std::string(make);
    const std::string_view trimmedMake = trimSpace(make);
    size_t wordEnd = 0;
    while (wordEnd < trimmedMake.size() && !isSpace(trimmedMake[wordEnd])) ++wordEnd;
    const std::string_view firstWord = trimmedMake.substr(0, wordEnd);
    if (lowerAscii(model).starts_with(lowerAscii(firstWord))) return std::string(model);
    return std::string(trimSpace(std::string(make) + " " + std::string(model)));
}

std::optional<std::string> formatTaken(std::string_view s) {
    // year:month:day hour:minute:second, every field at its fixed place
    if (s.size() != 19 || s[4] != ':' || s[7] != ':' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    const auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    const auto hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // The month is tested before daysInMonth uses it as an index, so the order matters. An
    // all-zero date stops at month 0, and 29 February 2023 fails on the day.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return fmt::format("{} {} {:04}, {:02}:{:02}:{:02}", *day, kMonths[*month - 1], *year, *hour, *minute, *second);
}

std::optional<std::string> formatExposure(double seconds) {
    if (!positive(seconds)) return std::nullopt;
    if (seconds >= 1) return oneDecimal(seconds) + " s";
    // 0.004 gives 250 and so "1/250 s"; 0.3 gives 3.33, rounded to "1/3 s".
    const double denominator = std::round(1 / seconds);  // halves away from zero
    // The reciprocal of an extremely small positive number overflows to infinity.
    if (!std::isfinite(denominator)) return std::nullopt;
    return fmt::format("1/{:.0f} s", denominator);
}

std::optional<std::string> formatAperture(double fNumber) {
    if (!positive(fNumber)) return std::nullopt;
    return "f/" + oneDecimal(fNumber);
}

std::optional<std::string> formatIso(double iso) {
    if (!positive(iso)) return std::nullopt;
    // Cut before formatting, which would otherwise round: 199.9 gives 199, not 200.
    return fmt::format("{:.0f}", std::trunc(iso));
}

std::optional<std::string> formatFocalLength(double mm) {
    if (!positive(mm)) return std::nullopt;
    return oneDecimal(mm) + " mm";
}

std::optional<std::string> orientationLabel(double orientation) {
    // Written as a negated range so that NaN is turned away too. 1 also gives no label.
    if (!(orientation >= 2 && orientation <= 8)) return std::nullopt;
    static constexpr const char* kLabels[] = {"mirrored",
                                              "rotated 180°",
                                              "flipped",
                                              "rotated 90° and mirrored",
                                              "rotated 90° clockwise",
                                              "rotated 90° and flipped",
                                              "rotated 90° anticlockwise"};
    // 2 to 8 map to indexes 0 to 6, with any fraction cut off: 6 picks index 4, "rotated 90°
    // clockwise".
    return kLabels[static_cast<int>(orientation) - 2];
}

std::string formatLocation(double latitude, double longitude) {
    return fmt::format("{:.6f}, {:.6f}", latitude, longitude);
}

ImageDetails detailsFrom(const Readings& r) {
    ImageDetails d;
    // An empty string counts as missing, so plain text readings need no test of their own. The
    // order of the calls below is the order of the lines.
    auto add = [&](const char* label, std::optional<std::string> value) {
        if (value && !value->empty()) d.exif.push_back({label, std::move(*value)});
    };
    add("Camera", cameraName(r.make, r.model));
    add("Lens", r.lens);
    add("Taken", r.taken ? formatTaken(*r.taken) : std::nullopt);
    add("Exposure", r.exposureTime ? formatExposure(*r.exposureTime) : std::nullopt);
    add("Aperture", r.fNumber ? formatAperture(*r.fNumber) : std::nullopt);
    add("ISO", r.iso ? formatIso(*r.iso) : std::nullopt);
    add("Focal length", r.focalLength ? formatFocalLength(*r.focalLength) : std::nullopt);
    add("Orientation", r.orientation ? orientationLabel(*r.orientation) : std::nullopt);
    add("Software", r.software);
    if (r.position) {
        const double lat = (*r.position)[0] + 0.0, lon = (*r.position)[1] + 0.0;  // + 0.0 turns -0 into 0
        // Both must be 0 to be dropped: latitude 0 with longitude 10 stays. The text line and gps
        // are set together, so neither appears without the other.
        if (std::isfinite(lat) && std::isfinite(lon) && !(lat == 0 && lon == 0)) {
            add("Location", formatLocation(lat, lon));
            d.gps = std::array<double, 2>{lat, lon};
        }
    }
    return d;
}

}  // namespace fq::exif
