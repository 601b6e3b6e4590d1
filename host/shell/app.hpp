// The application object: one per process, never torn down.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/expected.hpp"
#include "convert/document_reader.hpp"
#include "convert/markdown_worker.hpp"
#include "pdf/pdf_reader.hpp"
#include "shell/app_folders.hpp"
#include "shell/dialog_rules.hpp"
#include "shell/opened_documents.hpp"

namespace fq {

inline constexpr const char* kNoDialogs = "this window cannot show dialogs";

// What host functions need from the window; the GTK layer implements it.
// Dialogs are modal to the window and answer through done, exactly once, on
// the window's thread, after the call has returned; a cancelled dialog
// answers its empty value, never an error.
class WindowServices {
public:
    template <class T>
    using Done = std::function<void(Expected<T>)>;

    virtual ~WindowServices() = default;
    virtual void setTitle(const std::string& title) = 0;
    // Runs fn on the window's thread, in queue order; from any thread.
    // Without a window there is no other thread to wait for.
    virtual void post(std::function<void()> fn) { fn(); }
    // Ends the window's loop after delay without the close question; from
    // the window's thread.
    virtual void endLoopAfter(std::chrono::milliseconds /*delay*/) {}
    // The one way to call the page: runs script there on the window's thread,
    // in queue order with post, without reading its result; from any thread.
    virtual void callPage(std::string /*script*/) {}
    // Puts a picture's pixels on the clipboard (offered as PNG among others).
    virtual Status copyPicture(const PicturePixels& /*pixels*/) { return fail("no clipboard"); }
    // "Open documents": several existing files, the given filters.
    virtual void openDialog(const std::vector<DialogFilter>& filters, Done<std::vector<std::string>> done) {
        (void)filters;
        done(fail(kNoDialogs));
    }
    // "Open folder": one existing folder.
    virtual void folderDialog(Done<std::string> done) { done(fail(kNoDialogs)); }
    // "Save as", asking before it overwrites.
    virtual void saveDialog(const SaveProposal& proposal, const std::vector<DialogFilter>& filters,
                            Done<std::string> done) {
        (void)proposal;
        (void)filters;
        done(fail(kNoDialogs));
    }
    // Titled "Folioquill", a question icon, ok (the default) and cancel;
    // Esc and the close box answer false.
    virtual void confirm(const std::string& message, const std::string& ok, const std::string& cancel,
                         Done<bool> done) {
        (void)message;
        (void)ok;
        (void)cancel;
        done(fail(kNoDialogs));
    }
    // Whether the content type guessed for the file is a program, script or launcher.
    virtual bool isProgramType(const std::string& path) {
        (void)path;
        return true;  // unknown counts as a program
    }
    // Opens a URI with its default application.
    virtual Status openDefault(const std::string& uri) {
        (void)uri;
        return fail(kNoDialogs);
    }
    // Shows the item selected in the file manager, else opens its folder.
    virtual void reveal(const std::string& path, Done<bool> done) {
        (void)path;
        done(fail(kNoDialogs));
    }
};

class UpdateChecker;
class OcrJobs;
template <class T>
class Ahead;
using LoadAhead = Ahead<nlohmann::ordered_json>;

struct App {
    std::vector<std::string> args;  // command-line paths, absolute and existing at start
    AppFolders folders;
    std::atomic<int32_t> dirty{0};  // tabs with unsaved changes, as the page last said
    std::string exe;
    MarkdownRenderer renderer;  // in this process until main names the helper
    DocumentReader reader;      // the same
    bool showTypes = false;
    WindowServices* window = nullptr;
    std::shared_ptr<UpdateChecker> updates;  // from startUpdateCheck on
    OcrJobs* ocr = nullptr;  // recognitions under way, while the window lives
    LoadAhead* loadAhead = nullptr;  // the command line's documents, loading since the start
    PdfReader pdfs;            // PDFs open for the PDF view (main names the helper)
    std::string pdfBase;       // the start of page-picture addresses; empty without a window
    std::string docBase;       // the start of document addresses; empty: file URLs
    OpenedDocuments opened;    // what the document door serves
};

}  // namespace fq
