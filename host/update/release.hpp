// The release feed's record and the update machinery's state as the page
// sees it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

struct Release {
    std::string version;
    std::string url;
    std::string sha256;  // 64 hexadecimal digits, either case
    int64_t size = 0;    // informative only: the digest decides
    std::string published;
    std::string notes;
};

// Reads the first JSON value of body (keys matched without regard to case,
// unknown keys ignored) and checks it:
// - "update feed is not valid: " + the decoder's text;
// - "update feed is incomplete": no version or url, a digest that is not 64
//   hexadecimal digits, or a version holding a character that cannot stand in
//   a file name (/ \ : * ? " < > |, a control character) or "%";
// - "update feed points at a non-https installer" when builtInFeed and the url
//   does not begin with https:// (any case). A feed named by the user may use
//   any scheme: the digest still guards what is installed.
Expected<Release> parseRelease(std::string_view body, bool builtInFeed);

struct UpdateState {
    bool checked = false;
    std::string current;
    bool available = false;
    std::string version;
    std::string notes;
    std::string published;
    bool ready = false;
    bool installed = false;
    std::string error;
    std::string path;    // the verified archive; never sent to the page
    std::string digest;  // the feed's SHA-256 of it; never sent to the page
};

// The state as the page reads it: checked, current, available, version,
// notes, published, ready, installed, error in that order; empty strings
// left out except current; never the path.
std::string updateStateJson(const UpdateState& state);

}  // namespace fq
