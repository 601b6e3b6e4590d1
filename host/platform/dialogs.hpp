// The native dialogs, the question box and the desktop's shell actions.
// Dialogs are modal to parent and answer through done once they close, on
// the window's thread; they never run a loop of their own. Cancelling
// answers the empty value (no paths, "", false), never an error.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "common/expected.hpp"

namespace fq {

struct FileFilterSpec {
    std::string name;
    std::vector<std::string> patterns;  // shell globs
};

template <class T>
using DialogDone = std::function<void(Expected<T>)>;

// Several existing local files; the first filter is selected.
void showOpenDialog(GtkWindow* parent, const std::string& title, const std::vector<FileFilterSpec>& filters,
                    DialogDone<std::vector<std::string>> done);
void showFolderDialog(GtkWindow* parent, const std::string& title, DialogDone<std::string> done);
// folder and name may be "" (the dialog's own choice, no name).
void showSaveDialog(GtkWindow* parent, const std::string& title, const std::string& folder, const std::string& name,
                    const std::vector<FileFilterSpec>& filters, DialogDone<std::string> done);
// Titled "Folioquill", a question icon, ok first and the default, then cancel.
void askQuestion(GtkWindow* parent, const std::string& message, const std::string& ok, const std::string& cancel,
                 DialogDone<bool> done);

// Whether GIO takes the file for a program, a script or a launcher, by its
// name and its first bytes.
bool contentTypeIsProgram(const std::string& path);
// The URI opened by its default application; GIO's error text on failure.
Status launchDefault(const std::string& uri);
// org.freedesktop.FileManager1.ShowItems, else the containing folder opened.
void showInFileManager(const std::string& path, DialogDone<bool> done);

}  // namespace fq
