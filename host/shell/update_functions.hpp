// Host functions of updates and the start-up check. The check reports to
// the page through window.lk.updateState on the window's thread.
#pragma once

#include <nlohmann/json.hpp>

#include "common/expected.hpp"
#include "shell/app.hpp"
#include "shell/bridge.hpp"

namespace fq {

// The update site's host name, a setting of the build.
const char* updateHost();
// https://<update host>/folioquill/latest.json
std::string builtInFeedURL();

// Makes the checker and runs its first check 4 seconds later; reports go
// through window, which must outlive every thread (the program's own).
void startUpdateCheck(App& app, WindowServices* window);

// A copy of the shared state; the empty record before the first check.
nlohmann::ordered_json lkUpdateState(const App& app);
// Starts a check on a thread of its own; true at once.
nlohmann::ordered_json lkCheckUpdate(const App& app);
// Checks, unpacks and starts apply.sh away from the window's thread; on
// success ends the window's loop 400 ms after answering true.
void lkInstallUpdate(App& app, Reply reply);

}  // namespace fq
