// The answer of lkList as the page reads it: the folder once, then its
// entries in display order as parallel columns, so a folder of 100,000
// entries crosses to the page as a few strings rather than 100,000 objects
// with a full path each.
//
//   {"dir": D, "parent": P, "base": the address of D,
//    "folders": F,          the first F entries are folders
//    "names": "n1/n2/…",    every entry's name joined by "/", which no name holds
//    "kinds": ["md", …],    each kind of the files once, in order of first use
//    "kindOf": "0010…",     per file, '0' + the index of its kind in kinds
//    "sizes": [5, 0, …]}    per file, a picture's size in bytes, 0 for others
//
// The entry count is F plus the length of kindOf ("names" is "" for none).
// base is D's file URL; the host's door puts the window's document address
// of D in its place, and a file's address is base, "/" and its name encoded
// as by encodeURIComponent.
#pragma once

#include <nlohmann/json.hpp>

#include "documents/list.hpp"

namespace fq {

nlohmann::ordered_json listingAnswer(const Listing& listing);

}  // namespace fq
