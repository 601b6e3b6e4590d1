// The application object: one per process, never torn down.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/expected.hpp"
#include "shell/app_folders.hpp"

namespace fq {

// What host functions need from the window; the GTK layer implements it.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    virtual void setTitle(const std::string& title) = 0;
    // Runs script in the page without reading its result; window's thread only.
    virtual void evaluate(const std::string& /*script*/) {}
    // Runs fn on the window's thread, in queue order; from any thread.
    // Without a window there is no other thread to wait for.
    virtual void post(std::function<void()> fn) { fn(); }
    // Ends the window's loop after delay without the close question; from
    // the window's thread.
    virtual void endLoopAfter(std::chrono::milliseconds /*delay*/) {}
    // Evaluates script in the page on the window's thread; callable from any thread.
    virtual void callPage(std::string /*script*/) {}
    // Puts the picture file on the clipboard (upright, natural size, offered as PNG).
    virtual Status copyPicture(const std::string& /*path*/) { return fail("no clipboard"); }
};

class UpdateChecker;
class OcrJobs;

struct App {
    std::vector<std::string> args;  // command-line paths, absolute and existing at start
    AppFolders folders;
    std::atomic<int32_t> dirty{0};  // tabs with unsaved changes, as the page last said
    std::string exe;
    bool showTypes = false;
    WindowServices* window = nullptr;
    std::shared_ptr<UpdateChecker> updates;  // from startUpdateCheck on
    OcrJobs* ocr = nullptr;  // recognitions under way, while the window lives
};

}  // namespace fq
