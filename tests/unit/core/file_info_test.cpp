/*
 * Checks the two forms in which facts about a file are written out: the modification time as UTC
 * text and the whole record as JSON. The time tests cover fractions, dates before 1970 and
 * independence from the local zone. The JSON tests compare the dumped text or the list of keys, so
 * the order of keys counts as well as their values.
 */
#include "shell/page_json.hpp"
#include "core/file_info.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace fq {
namespace {

TEST(ModString, Forms) {
    struct Case {
        time_t sec;
        long nsec;
        const char* want;
    };
    // 2024-03-05T13:07:09Z
    const time_t t = 1709644029;
    // The fraction has nine digits with trailing zeros dropped: 10 ns is 000000010 and becomes
    // .00000001, and 0 ns leaves no point at all. Nanoseconds count forward even before 1970, so
    // -1 s plus 250000000 ns is 23:59:59.25.
    const Case cases[] = {
        {t, 0, "2024-03-05T13:07:09Z"},
        {t, 500000000, "2024-03-05T13:07:09.5Z"},
        {t, 123456700, "2024-03-05T13:07:09.1234567Z"},
        {t, 1, "2024-03-05T13:07:09.000000001Z"},
        {t, 999999999, "2024-03-05T13:07:09.999999999Z"},
        {t, 10, "2024-03-05T13:07:09.00000001Z"},
        {0, 0, "1970-01-01T00:00:00Z"},
        {-1, 250000000, "1969-12-31T23:59:59.25Z"},
        {-86400 * 365, 0, "1969-01-01T00:00:00Z"},
        {951782400, 0, "2000-02-29T00:00:00Z"},
        {253402300799, 0, "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(modString(timespec{c.sec, c.nsec}), c.want) << c.sec << "." << c.nsec;
}

TEST(ModString, IgnoresTheLocalTimeZone) {
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    // In this zone the local time would be 03:07:09 on the next day, so any use of it shows.
    setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14
    tzset();
    const std::string got = modString(timespec{1709644029, 0});
    // An unset TZ is not the same as an empty one, so it is removed again rather than set to "".
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
    EXPECT_EQ(got, "2024-03-05T13:07:09Z");
}

TEST(FileInfoJson, KeyOrderAndOptionalKeys) {
    FileInfo info;
    info.path = "/a/b.zip";
    info.name = "b.zip";
    info.dir = "/a";
    info.kind = "other";
    info.mod = "2024-03-05T13:07:09Z";
    info.url = "file:///a/b.zip";
    // Size 0 and editable false are written out, while the optional fields left unset do not
    // appear.
    EXPECT_EQ(toJson(info).dump(),
              R"({"path":"/a/b.zip","name":"b.zip","dir":"/a","kind":"other","size":0,)"
              R"("mod":"2024-03-05T13:07:09Z","url":"file:///a/b.zip","editable":false})");

    info.size = 12;
    info.editable = true;
    info.content = "c";
    info.html = "h";
    info.notice = "n";
    info.text = "t";
    info.exif = {{"Camera", "X"}, {"ISO", "100"}};
    info.gps = std::array<double, 2>{52.5, -13.25};
    const auto j = toJson(info);
    // Collected by iteration to see the stored order; an object that sorts its keys would put
    // content before dir.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "name", "dir", "kind", "size", "mod", "url", "editable",
                                              "content", "html", "notice", "text", "exif", "gps"}));
    EXPECT_EQ(j["size"], 12);
    EXPECT_EQ(j["exif"].dump(), R"([{"k":"Camera","v":"X"},{"k":"ISO","v":"100"}])");
    EXPECT_EQ(j["gps"].dump(), "[52.5,-13.25]");
}

// Whether a position exists depends on the optional being set, not on its numbers being non-zero.
TEST(FileInfoJson, PositionAtZeroIsStillAPosition) {
    FileInfo info;
    info.gps = std::array<double, 2>{0.0, 0.0};
    EXPECT_EQ(toJson(info)["gps"].dump(), "[0.0,0.0]");
}

}  // namespace
}  // namespace fq
