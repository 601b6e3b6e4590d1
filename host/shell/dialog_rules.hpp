// What the dialogs and shell actions decide before the platform shows or
// starts anything: the filter lists, the save dialog's proposal, and the
// checks of a target to open with its default application.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace fq {

struct DialogFilter {
    std::string name;
    std::vector<std::string> patterns;  // globs that ignore letter case: "*.[mM][dD]"
};

// "*.md" -> "*.[mM][dD]"; other characters stay.
std::string anyCaseGlob(std::string_view pattern);

// The open dialog's seven filters, from the kinds table, built once.
const std::vector<DialogFilter>& openDialogFilters();
// "Markdown" *.md, "Text" *.txt, "All files" *.
const std::vector<DialogFilter>& saveDialogFilters();

struct SaveProposal {
    std::string folder;        // an existing folder to open in, or ""
    std::string name;          // the proposed file name, or ""
    std::string defaultExt;    // without its dot, or ""
};

// From the page's proposed path ("" for none): an existing folder opens
// there with no name; otherwise the last element is the name, the part
// before it the folder when it exists, and the name's extension the default.
SaveProposal saveProposal(std::string_view proposed);

// The chosen path with the default extension added when its name has none.
std::string withDefaultExt(std::string_view chosen, std::string_view defaultExt);

// Whether a file's content type (as the platform guesses it) is a program,
// a script or a launcher.
using ProgramTypeCheck = std::function<bool(const std::string& path)>;

// The cleaned path a target to open names, "" for a web, mail, telephone or
// sms link. Errors: those of fileURLToPath and cleanAbs.
Expected<std::string> externalPath(std::string_view target);

// The URI to hand to the default application: a web, mail, telephone or
// sms link trimmed and unchanged, else a file URL of the checked path.
// Errors: those of fileURLToPath and cleanAbs, "file not found: " + path,
// "refusing to open a program: " + path.
Expected<std::string> externalTarget(std::string_view target, const ProgramTypeCheck& isProgramType);

// The cleaned path of an existing item to show in the file manager.
// Errors: those of cleanAbs, "file not found: " + path.
Expected<std::string> revealTarget(std::string_view path);

}  // namespace fq
