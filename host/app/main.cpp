// The composition root: the command line, the one-shot switches, the
// folders, the window, and the wiring of the page's calls to the host
// functions.
#include <cstdlib>
#include <cstring>
#include <gtk/gtk.h>
#include <string>
#include <tuple>
#include <vector>

#include "app/window_services.hpp"
#include "documents/paths.hpp"
#include "platform/message_box.hpp"
#include "platform/web_view_host.hpp"
#include "shell/app.hpp"
#include "shell/bridge.hpp"
#include "shell/command_line.hpp"
#include "shell/host_functions.hpp"
#include "shell/page_files.hpp"
#include "shell/window_size.hpp"
#include "shell/worker_pool.hpp"

namespace {

bool automationRequested() {
    const char* v = std::getenv("FOLIOQUILL_AUTOMATION");
    return v && std::strcmp(v, "1") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fq;
    // Desktops match the window to its desktop entry by this name.
    g_set_prgname("folioquill");
    g_set_application_name("Folioquill");
    const CommandLine cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (cl.help) {
        setQuiet(cl.quietBeforeHelp);
        info(helpText());
        return 0;
    }
    setQuiet(cl.quiet);
    if (cl.registerTypes || cl.unregisterTypes) {
        fatal("registering Folioquill under \"Open with\" is not available yet");
    }

    // One application object for the life of the process.
    static App app;
    app.args = absExisting(cl.paths);
    app.showTypes = cl.showTypes;
    app.folders = appFolders();
    if (auto st = settleFolders(app.folders); !st) fatal(st.error());
    if (auto st = extractUI(app.folders.uiDir, pageFiles()); !st) {
        fatal("could not write the page files: " + st.error());
    }
    app.exe = executablePath();

    if (!gtk_init_check(&argc, &argv)) fatal("Folioquill could not open a window: no display is available");
    gdk_set_program_class("folioquill");  // GTK's start sets a capitalised class

    WebViewOptions options;
    options.title = "Folioquill";
    const auto [screenWidth, screenHeight] = primaryMonitorSize();
    std::tie(options.width, options.height) = defaultWindowSizeFor(screenWidth, screenHeight);
    options.dataDir = app.folders.dataDir;
    options.pageURL = fileURL(app.folders.uiDir + "/index.html");
    options.automation = automationRequested();
    options.iconPng = windowIconPng();
    auto host = WebViewHost::create(options);
    if (!host) fatal(host.error());
    PlatformWindowServices window(**host);
    app.window = &window;

    static const HostFunctions functions = makeHostFunctions(app);
    // Long calls run on the pool; it ends before the bridge its replies go through.
    WorkerPool pool(3);
    Bridge pageCalls(functions, &pool);
    auto carry = [&pageCalls](std::string_view message, AnswerFn answer) {
        return pageCalls.receive(message, [answer = std::move(answer)](Answer a) {
            if (a) {
                answer(true, std::move(*a));
            } else {
                answer(false, a.error());
            }
        });
    };
    if (auto st = (*host)->bind(functions.names(), carry); !st) fatal(st.error());
    (*host)->navigate(options.pageURL);
    (*host)->run();
    pool.shutdown();
    app.window = nullptr;
    return 0;
}
