// The documents and folders the user opened in this window, and the files
// chosen in its save dialog: what the document door serves and what the host
// functions accept from the page (core/doc_access.hpp). Only the user's own
// acts add to it: the command line and later starts' hand-overs, the open,
// folder and save dialogs, the state the host read at start; what the page
// opens under the rule (a file in an opened tree) becomes a document too.
// Safe from any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "core/doc_access.hpp"

namespace fq {

inline constexpr const char* kNotOpened = "this file was not opened in Folioquill";
inline constexpr const char* kFolderNotOpened = "this folder was not opened in Folioquill";
inline constexpr const char* kNotWritable =
    "Folioquill writes only a document opened in it or a file chosen in its save dialog";

class OpenedDocuments {
public:
    // The file and the tree of its folder; a path that does not resolve adds nothing.
    void addDocument(const std::string& path);
    // The folder's tree.
    void addFolder(const std::string& path);
    // A folder's tree or a document, by what is there now; nothing when nothing is.
    void addPath(const std::string& path);
    // A path the save dialog answered: writable whatever lies there.
    void addSaveTarget(const std::string& path);
    // Whether the door may serve path (decoded, as the address names it).
    bool readable(std::string_view path) const;

    // The host functions' checks of a path as the page names it (a path with
    // nothing there passes by its name, for the call to fail as not found):
    // cleanAbs's error for one that is not absolute, else the refusal's text above.
    Status mayRead(std::string_view path) const;    // kNotOpened
    Status mayList(std::string_view path) const;    // kFolderNotOpened
    Status mayReach(std::string_view path) const;   // a file or a folder; kNotOpened
    Status mayWrite(std::string_view path) const;   // kNotWritable

private:
    template <class Rule>
    bool check(std::string_view path, Rule rule) const;

    mutable std::mutex mutex_;
    DocAccess access_;
};

}  // namespace fq
