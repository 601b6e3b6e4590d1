// One window per start unless asked otherwise: every main window listens on
// a Unix socket of its own in a private folder, and a second start hands its
// request to the window whose socket was touched last (the one nearest the
// front, since a window touches its socket whenever it is activated).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/expected.hpp"
#include "common/unique_fd.hpp"
#include "shell/hand_over.hpp"

namespace fq {

// $XDG_RUNTIME_DIR/folioquill when that is set and absolute, else
// <temporary folder>/folioquill-<uid>.
std::string instanceFolder();

// Creates the folder with mode 0700 when missing; a folder of another user,
// or one that others may enter, is refused: "unsafe socket folder: PATH".
Status settleInstanceFolder(const std::string& folder);

// The sockets in folder, the one touched last first.
std::vector<std::string> socketsFrontFirst(const std::string& folder);

// Sends the frame to the front-most window that listens. A socket nobody
// listens on is removed and the next one tried. true: a window took it and
// answered; false: there is no window, or the window did not answer within
// timeoutMs (it then counts as gone).
bool handToRunningWindow(const std::string& folder, const std::string& frame, int timeoutMs);

// Takes requests on this window's socket, on a thread of its own. Each
// request goes to onRequest with a done function; the sender gets its
// answer once done is called (or after the timeout).
class InstanceListener {
public:
    using Done = std::function<void()>;
    using OnRequest = std::function<void(HandOver request, Done done)>;

    // Listens on folder/<pid>.<n>.sock.
    static Expected<std::unique_ptr<InstanceListener>> start(const std::string& folder, OnRequest onRequest,
                                                             int timeoutMs = 5000);
    ~InstanceListener();  // stops the thread and removes the socket

    const std::string& path() const { return path_; }
    // Marks this window as the front-most.
    void touch();

private:
    InstanceListener() = default;
    void serve();
    void handle(int client);

    std::string path_;
    UniqueFd listenFd_;
    UniqueFd wakeFd_;  // eventfd that ends the thread
    OnRequest onRequest_;
    int timeoutMs_ = 5000;
    std::thread thread_;
};

}  // namespace fq
