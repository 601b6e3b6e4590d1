// The application object: one per process, never torn down.
#pragma once

#include <atomic>
#include <cstdint>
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
    // Evaluates script in the page on the window's thread; callable from any thread.
    virtual void callPage(std::string /*script*/) {}
    // Puts the picture file on the clipboard (upright, natural size, offered as PNG).
    virtual Status copyPicture(const std::string& /*path*/) { return fail("no clipboard"); }
};

class OcrJobs;

struct App {
    std::vector<std::string> args;  // command-line paths, absolute and existing at start
    AppFolders folders;
    std::atomic<int32_t> dirty{0};  // tabs with unsaved changes, as the page last said
    std::string exe;
    bool showTypes = false;
    WindowServices* window = nullptr;
    OcrJobs* ocr = nullptr;  // recognitions under way, while the window lives
};

}  // namespace fq
