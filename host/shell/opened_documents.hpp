// The documents and folders the user opened in this window: what the
// document door may serve (core/doc_access.hpp). Safe from any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "core/doc_access.hpp"

namespace fq {

class OpenedDocuments {
public:
    // The file and the tree of its folder; a path that does not resolve adds nothing.
    void addDocument(const std::string& path);
    // The folder's tree.
    void addFolder(const std::string& path);
    // Whether the door may serve path (decoded, as the address names it).
    bool readable(std::string_view path) const;

private:
    mutable std::mutex mutex_;
    DocAccess access_;
};

}  // namespace fq
