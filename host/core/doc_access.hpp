// Which files the web process may read through the document door: the
// documents the user opened, and what lies in the trees of their folders
// (and of the folders the user opened), never out of them by ".." or by a
// link. Pure: the caller resolves links.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct OpenedFile {
    std::string path;  // clean absolute, as opened
    std::string real;  // with every link followed
};
struct OpenedTree {
    std::string dir;   // clean absolute
    std::string real;  // with every link followed
};
struct DocAccess {
    std::vector<OpenedFile> files;
    std::vector<OpenedTree> trees;
};

// path: the address's decoded path; real: path with every link followed
// ("" when it does not resolve). An opened file itself is readable; in a tree,
// the file must be below it both as named and once resolved, and no name on
// the way down may be hidden (a document in the home folder does not open
// ~/.ssh). Paths holding ".", "..", "//" or NUL are refused outright.
bool docReadable(const DocAccess& access, std::string_view path, std::string_view real);

}  // namespace fq
