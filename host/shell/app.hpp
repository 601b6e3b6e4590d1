// The application object: one per process, never torn down.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/markdown_worker.hpp"
#include "shell/app_folders.hpp"

namespace fq {

// What host functions need from the window; the GTK layer implements it.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    virtual void setTitle(const std::string& title) = 0;
};

struct App {
    std::vector<std::string> args;  // command-line paths, absolute and existing at start
    AppFolders folders;
    std::atomic<int32_t> dirty{0};  // tabs with unsaved changes, as the page last said
    std::string exe;
    MarkdownRenderer renderer;  // in this process until main names the helper
    bool showTypes = false;
    WindowServices* window = nullptr;
};

}  // namespace fq
