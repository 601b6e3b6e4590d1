// Documents named on the command line, loaded while the window and its web
// view start: the page asks for them only once it runs, about a second
// later, and then finds the answer ready. One thread loads them in order;
// take() hands a load over once, and only while the file is as it was when
// its load began (otherwise the caller loads it again). Destroying it waits
// for the load under way.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/expected.hpp"

namespace fq {

class LoadAhead {
public:
    using Json = nlohmann::ordered_json;
    using Load = std::function<Expected<Json>(const std::string& path)>;
    using Stamp = std::function<std::string(const std::string& path)>;

    // At most kMost paths are loaded ahead; stamp tells whether a file changed.
    static constexpr size_t kMost = 4;

    LoadAhead(std::vector<std::string> paths, Load load, Stamp stamp);
    ~LoadAhead();
    LoadAhead(const LoadAhead&) = delete;
    LoadAhead& operator=(const LoadAhead&) = delete;

    // The load of path (an absolute, clean path as given), waiting for it if
    // it is under way; nullopt when path was not loaded ahead, was taken
    // already or has changed since.
    std::optional<Expected<Json>> take(const std::string& path);

private:
    struct Entry {
        std::string path;
        std::string stamp;
        std::optional<Expected<Json>> answer;
        bool taken = false;
    };
    void run();

    Load load_;
    Stamp stamp_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Entry> entries_;
    bool stopping_ = false;
    std::jthread thread_;
};

}  // namespace fq
