// Whether the engine's sandbox for its web process (bubblewrap, with
// xdg-dbus-proxy in front of the session bus) can start on this machine:
// without user namespaces, or inside a container that forbids new
// namespaces, the web process would never start.
#pragma once

#include <string>

namespace fq {

struct WebSandboxCheck {
    bool usable = false;
    std::string why;  // when not usable
};

// Runs bubblewrap once the way the engine does (new PID, IPC and network
// namespaces, a fresh view of the file system); some milliseconds.
WebSandboxCheck checkWebSandbox();

}  // namespace fq
