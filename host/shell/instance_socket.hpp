// One window per start unless asked otherwise: every main window listens on
// a Unix socket of its own in a private folder, and a second start hands its
// request to the window whose socket was touched last (the one nearest the
// front, since a window touches its socket whenever it is activated).
#pragma once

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

// Makes the folder ours alone: creates it with mode 0700 when missing, and
// sets a folder of ours with another mode back to 0700, answering a note
// that says so ("" when nothing changed). Anything that could let another
// user pose as a window is refused: "unsafe socket folder: PATH (why)".
Expected<std::string> settleInstanceFolder(const std::string& folder);

// The sockets in folder, the one touched last first.
std::vector<std::string> socketsFrontFirst(const std::string& folder);

// Sends the frame to the front-most window that listens. Not a byte goes
// out unless the folder is a private folder of ours (see above; it is not
// repaired here) and the listener runs as our user. A socket nobody listens
// on is removed and the next one tried. true: a window took it and answered;
// false: there is no such window, or it did not answer within timeoutMs.
bool handToRunningWindow(const std::string& folder, const std::string& frame, int timeoutMs);

// Takes requests on this window's socket, on a thread of its own. Every
// client is read on its own with a deadline of timeoutMs, so one that sends
// nothing holds up no other. onRequest runs on that thread and should only
// queue the request: the sender hears its answer when onRequest returns.
class InstanceListener {
public:
    using OnRequest = std::function<void(HandOver request)>;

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

    std::string path_;
    UniqueFd listenFd_;
    UniqueFd wakeFd_;  // eventfd that ends the thread
    OnRequest onRequest_;
    int timeoutMs_ = 5000;
    std::thread thread_;
};

}  // namespace fq
