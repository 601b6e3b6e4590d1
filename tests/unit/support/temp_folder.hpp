// A real folder per test, and reading back what landed in it.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fq::testing {

// A fresh folder below the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fq-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            // Going on would make the test write below "/".
            std::fprintf(stderr, "mkdtemp %s: %s\n", pattern.c_str(), std::strerror(errno));
            std::abort();
        }
        root_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& root() const { return root_; }
    // rel below the folder; "" is the folder itself.
    std::string path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

    // Writes the file, making the folders above it; its path.
    std::string write(const std::string& rel, const std::string& bytes) const {
        const std::string p = path(rel);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        return p;
    }
    std::string mkdir(const std::string& rel) const {
        const std::string p = path(rel);
        std::filesystem::create_directories(p);
        return p;
    }

private:
    std::string root_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace fq::testing
