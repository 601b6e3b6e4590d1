// Unsaved text kept while the page edits a document, so that a crash of the
// page, a kill of the program or a power cut loses no keystroke. One file
// per document in the recovery folder, written atomically; the document
// itself is never touched here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

// The recovery file's name for a document: a hash of its path, ".json".
std::string recoveryName(std::string_view path);

// Unsaved text and the modification stamp of the file it was edited from
// (empty in records written before the stamp was kept).
struct KeptText {
    std::string text;
    std::string mod;
};

// Keeps text as the unsaved text of path (already cleaned), edited from the
// file as it was at mod.
Status keepUnsaved(const std::string& folder, const std::string& path, std::string_view text,
                   std::string_view mod = {});
// Forgets it; a document without kept text is fine.
Status dropUnsaved(const std::string& folder, const std::string& path);
// The kept text of path, if any (a file naming another path is not it).
std::optional<KeptText> keptUnsaved(const std::string& folder, const std::string& path);
// Forgets every kept text.
void dropAllUnsaved(const std::string& folder);

}  // namespace fq
