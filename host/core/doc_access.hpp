// Which files the page may reach, through the document door and through the
// host functions alike: the documents the user opened, and what lies in the
// trees of their folders (and of the folders the user opened), never out of
// them by ".." or by a link; and which it may write: an opened document
// itself, or a path the user chose in the save dialog. Pure: the caller
// resolves links.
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
    std::vector<std::string> saveTargets;  // clean absolute, as the save dialog answered
};

// path: the address's decoded path; real: path with every link followed
// ("" when it does not resolve). An opened file itself is readable; in a tree,
// the file must be below it both as named and once resolved, and no name on
// the way down may be hidden (a document in the home folder does not open
// ~/.ssh). Paths holding ".", "..", "//" or NUL are refused outright.
bool docReadable(const DocAccess& access, std::string_view path, std::string_view real);

// A folder to list or search: an opened tree's folder itself (as named and
// resolved), or a folder below one by the same rule as docReadable's.
bool folderListable(const DocAccess& access, std::string_view path, std::string_view real);

// An opened file (resolving as when opened, or gone: saving writes it anew),
// or a save dialog's answer, whatever lies there now. A file merely in a
// tree is not writable until it is opened.
bool docWritable(const DocAccess& access, std::string_view path, std::string_view real);

// Whether the page may name path to the host functions (and the stored
// state keep it): what is readable (or listable, for a folder) now, or, when
// nothing is there (real ""), what would be by its name, so that a call
// about a file deleted meanwhile fails as not found rather than refused.
bool fileGranted(const DocAccess& access, std::string_view path, std::string_view real);
bool folderGranted(const DocAccess& access, std::string_view path, std::string_view real);

}  // namespace fq
