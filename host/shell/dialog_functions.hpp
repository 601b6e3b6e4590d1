// Host functions of dialogs and shell actions: they check what the page
// gives, ask the window (WindowServices) and answer through the Reply when
// the dialog closes. Without a window each answers kNoWindow. What the user
// chooses in a dialog is granted (shell/opened_documents.hpp): the open
// dialog's files become documents, the folder dialog's folder is opened, the
// save dialog's path may be written.
#pragma once

#include <string>

#include "shell/app.hpp"
#include "shell/bridge.hpp"

namespace fq {

inline constexpr const char* kNoWindow = "there is no window to show a dialog";

// A list of chosen paths; [] when cancelled.
void lkOpenDialog(App& app, Reply reply);
// The chosen folder; "" when cancelled.
void lkFolderDialog(App& app, Reply reply);
// The chosen path, with the proposal's extension added to a name without
// one (asking again when that file exists); "" when cancelled.
void lkSaveAsDialog(App& app, Reply reply, const std::string& proposed);
// true for ok, false for cancel, Esc and the close box.
void lkConfirm(App& app, Reply reply, const std::string& message, const std::string& ok, const std::string& cancel);
// true once the default application was started. Errors: a file or folder
// neither readable nor the backups folder, kNotOpened; see externalTarget.
void lkOpenExternal(App& app, Reply reply, const std::string& target);
// true once the file manager was asked. Errors: see revealTarget; a file or
// folder not readable, kNotOpened.
void lkReveal(App& app, Reply reply, const std::string& path);

}  // namespace fq
