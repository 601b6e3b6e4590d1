// The page's files as carried inside the program, and writing them out.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

struct PageFileData {
    const char* path;  // relative to the page folder, "/"-separated
    const char* begin;
    const char* end;
    std::string_view bytes() const { return {begin, static_cast<size_t>(end - begin)}; }
};

// The embedded table, sorted by path.
std::span<const PageFileData> pageFiles();

// The window icon, a 256x256 PNG.
std::string_view windowIconPng();

// Writes every file under uiDir (folders 0755, files 0644), whether or not it changed.
Status extractUI(const std::string& uiDir, std::span<const PageFileData> files);

}  // namespace fq
