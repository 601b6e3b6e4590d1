/*
 * Turns the feed's JSON into a checked Release, and an UpdateState into the JSON the page reads.
 * parseRelease first copies the keys it knows without judging them, then lets one completeness
 * test and the https rule decide, so a caller gets either a whole record or an error.
 */
#include "update/release.hpp"

#include "common/ascii.hpp"

#include <nlohmann/json.hpp>
#include <sstream>

#include "common/utf8.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;

// A key of the wrong type is read as missing: the completeness check then
// names the fault in the feed's own terms.
void readString(const Json& v, std::string& out) {
    if (v.is_string()) out = v.get<std::string>();
}

// Takes an unsigned char so that UTF-8 bytes from 0x80 up are not negative and mistaken for
// control characters.
bool badVersionChar(unsigned char c) {
    return c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
           c == '<' || c == '>' || c == '|' || c == '%';
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

Expected<Release> parseRelease(std::string_view body, bool builtInFeed) {
    Json doc;
    try {
        // The first value only: whatever follows it is not looked at.
        std::istringstream in{std::string(body)};
        in >> doc;
    } catch (const Json::exception& e) {
        return fail(std::string("update feed is not valid: ") + e.what());
    }
    if (!doc.is_object()) return fail("update feed is not valid: the feed is not a JSON object");
    Release r;
    // When two keys differ only in case, the later usable value wins; a later one of the wrong
    // type leaves the earlier in place. A size such as 12.5 is not an integer and stays 0.
    for (const auto& [key, value] : doc.items()) {
        if (equalsIgnoringAsciiCase(key, "version")) readString(value, r.version);
        else if (equalsIgnoringAsciiCase(key, "url")) readString(value, r.url);
        else if (equalsIgnoringAsciiCase(key, "sha256")) readString(value, r.sha256);
        else if (equalsIgnoringAsciiCase(key, "published")) readString(value, r.published);
        else if (equalsIgnoringAsciiCase(key, "notes")) readString(value, r.notes);
        else if (equalsIgnoringAsciiCase(key, "size") && value.is_number_integer()) r.size = value.get<int64_t>();
    }
    bool complete = !r.version.empty() && !r.url.empty() && r.sha256.size() == 64;
    for (char c : r.sha256) complete = complete && isHex(c);
    for (unsigned char c : r.version) complete = complete && !badVersionChar(c);
    // The version names a file and stands in the install log.
    complete = complete && r.version != "." && r.version != "..";
    if (!complete) return fail("update feed is incomplete");
    if (builtInFeed) {
        std::string head = r.url.substr(0, 8);
        if (!equalsIgnoringAsciiCase(head, "https://")) return fail("update feed points at a non-https installer");
    }
    return r;
}

std::string updateStateJson(const UpdateState& s) {
    Json j = Json::object();
    // ordered_json keeps insertion order, so the order of these lines is the order in the output.
    j["checked"] = s.checked;
    j["current"] = s.current;
    j["available"] = s.available;
    // dump throws on invalid UTF-8, so the feed's texts are made valid first.
    if (!s.version.empty()) j["version"] = toValidUtf8(s.version);
    if (!s.notes.empty()) j["notes"] = toValidUtf8(s.notes);
    if (!s.published.empty()) j["published"] = toValidUtf8(s.published);
    j["ready"] = s.ready;
    j["installed"] = s.installed;
    if (!s.error.empty()) j["error"] = toValidUtf8(s.error);
    return j.dump();
}

}  // namespace fq
