// The composition root: the command line, the one-shot switches, the
// folders, the window, and the wiring of the page's calls to the host
// functions.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <gtk/gtk.h>
#include <malloc.h>
#include <string>
#include <tuple>
#include <vector>

#include "app/doc_files.hpp"
#include "app/forwarded_requests.hpp"
#include "app/heap_trim.hpp"
#include "app/page_scheme.hpp"
#include "app/pdf_pages.hpp"
#include "app/window_services.hpp"
#include "common/trace.hpp"
#include "core/doc_address.hpp"
#include "core/helpers.hpp"
#include "core/kinds.hpp"
#include "core/paths.hpp"
#include "pdf/page_request.hpp"
#include "platform/main_window.hpp"
#include "platform/message_box.hpp"
#include "platform/render_policy.hpp"
#include "platform/web_sandbox.hpp"
#include "platform/web_view_host.hpp"
#include "registration/registration.hpp"
#include "shell/registration_functions.hpp"
#include "shell/app.hpp"
#include "shell/bridge.hpp"
#include "shell/command_line.hpp"
#include "shell/hand_over.hpp"
#include "shell/leaving.hpp"
#include "shell/host_functions.hpp"
#include "shell/instance_socket.hpp"
#include "shell/load_ahead.hpp"
#include "shell/pdf_first_page.hpp"
#include "shell/start_answers.hpp"
#include "shell/start_functions.hpp"
#include "shell/state_grants.hpp"
#include "shell/document_functions.hpp"
#include "documents/load.hpp"
#include "shell/ocr_jobs.hpp"
#include "shell/update_functions.hpp"
#include "shell/page_files.hpp"
#include "shell/window_size.hpp"
#include "shell/window_state.hpp"
#include "shell/worker_pool.hpp"

namespace {

// A running window that does not answer within this counts as gone.
constexpr int kHandOverTimeoutMs = 5000;
// A page that does not hand its text over within this is not waited for:
// what it kept before stays.
constexpr std::chrono::milliseconds kPageAnswerBound{1000};

bool automationRequested() {
    const char* v = std::getenv("FOLIOQUILL_AUTOMATION");
    return v && std::strcmp(v, "1") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fq;
    traceMark("process start");
    // Two allocation arenas for all threads: with one per thread (the pool,
    // the loads ahead, the engine's own), each kept its freed memory, 2 MiB
    // of a window showing a PDF; the threads seldom allocate at once.
    mallopt(M_ARENA_MAX, 2);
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
    if (const auto done = runRegistrationSwitch(cl.registerTypes, cl.unregisterTypes,
                                                userRegistrationPlaces(appFolders().cfgDir, executablePath()))) {
        if (!*done) fatal(done->error());
        info(**done);
        return 0;
    }

    // A running window takes the request, so this start needs neither GTK nor WebKit.
    const std::vector<std::string> paths = absExisting(cl.paths);
    const std::string instances = instanceFolder();
    const auto folder = settleInstanceFolder(instances);
    if (!folder) {
        std::fprintf(stderr, "%s: later starts will open windows of their own\n", folder.error().c_str());
    } else if (!folder->empty()) {
        std::fprintf(stderr, "%s\n", folder->c_str());
    }
    if (!cl.newWindow && folder &&
        handToRunningWindow(instances, handOverFrame({paths, cl.showTypes}), kHandOverTimeoutMs)) {
        return 0;
    }
    // One application object for the life of the process.
    static App app;
    // Listening from here on: a later start while this window is still
    // coming up hands its request over, and the request waits for the page.
    ForwardedRequests forwarded;
    MainWindowHooks* hooksRef = nullptr;
    std::unique_ptr<InstanceListener> listener;
    if (folder) {
        auto started = InstanceListener::start(instances, [&hooksRef, &forwarded](HandOver request) {
            WebViewHost::dispatch([&hooksRef, &forwarded, request = std::move(request)] {
                if (hooksRef) hooksRef->present();
                // the user named them to the later start
                for (const auto& path : request.paths) app.opened.addPath(path);
                forwarded.add(request);
            });
        });
        if (started) {
            listener = std::move(*started);
        } else {
            std::fprintf(stderr, "%s: later starts will open windows of their own\n", started.error().c_str());
        }
    }

    app.args = paths;
    for (const auto& path : app.args) app.opened.addPath(path);
    app.showTypes = cl.showTypes;
    app.folders = appFolders();
    if (auto st = settleFolders(app.folders); !st) fatal(st.error());
    if (auto st = extractUI(app.folders.uiDir, pageFiles()); !st) {
        fatal("could not write the page files: " + st.error());
    }
    app.exe = executablePath();
    // Documents are parsed only by the helpers: this program links no parser.
    app.renderer = MarkdownRenderer(helperPath(app.exe, "folioquill-render"));
    // The tests shorten the deadline to see a reader that misses it.
    const char* deadline = std::getenv("FOLIOQUILL_PARSE_DEADLINE_MS");
    const int deadlineMs = deadline ? std::clamp(std::atoi(deadline), 1, kParseDeadlineMs) : kParseDeadlineMs;
    app.reader = DocumentReader(helperPath(app.exe, "folioquill-parse"), deadlineMs);
    app.pdfs = PdfReader(helperPath(app.exe, "folioquill-pdf"));

    traceMark("page files written");
    // Before any thread starts: setting variables races with reading them.
    const RenderEnvironment render = currentRenderEnvironment();
    prepareSoftwarePaint(render);
    // The key of the page-picture addresses: a PDF loaded ahead carries them.
    // Without a key the PDF view falls back to the engine's own viewer.
    const auto pdfKey = newPdfKey();
    if (pdfKey) app.pdfBase = pdfPageBase(*pdfKey);
    // The same key opens the door to documents; with it the web process needs
    // no file of the user's and runs sandboxed, when the machine allows that
    // (found out beside the start).
    if (pdfKey) app.docBase = docBase(*pdfKey);
    std::future<WebSandboxCheck> sandboxCheck;
    if (pdfKey) sandboxCheck = std::async(std::launch::async, checkWebSandbox);
    // The documents to show start loading now, beside the window's start; each
    // goes with the page's document when it is in before that begins.
    static WebViewHost* pageView = nullptr;
    static PdfAreaGuess pdfArea;
    LoadAhead loadAhead(
        app.args, [](const std::string& path) { return loadForPage(app, path); },
        [](const std::string& path) { return modOf(path); }, LoadAhead::Priority::Normal,
        [](const std::string& path) {
            // the main loop, and so this, runs only once the view exists
            WebViewHost::dispatch([path] {
                if (!pageView || !app.loadAhead || !pageView->takesStartScripts()) return;
                auto answer = app.loadAhead->take(path);
                // an error, or a file changed meanwhile: the page's own call hears it
                if (!answer || !*answer) return;
                if (const std::string script = startLoadScript(path, **answer); !script.empty()) {
                    pageView->addStartScript(script);
                    traceMark("document sent with the page");
                }
                // The active tab's (the last named) first PDF page starts loading
                // with the page's document too, at the address its view will ask
                // for; the load opened the file, so its sizes are at hand.
                if (path != app.args.back() || (**answer).value("kind", "") != "pdf" || app.pdfBase.empty()) return;
                if (auto sizes = app.pdfs.pageSizes(path)) {
                    const int width = firstPageWidth(pdfArea, *sizes);
                    pageView->addStartScript(firstPictureScript(
                        firstPageAddress(app.pdfBase, path, width, (**answer).value("mod", ""))));
                }
            });
        });
    app.loadAhead = &loadAhead;
    if (!gtk_init_check(&argc, &argv)) fatal("Folioquill could not open a window: no display is available");
    gdk_set_program_class("folioquill");  // GTK's start sets a capitalised class
    traceMark("display opened");

    WebViewOptions options;
    options.title = "Folioquill";
    const auto [screenWidth, screenHeight] = primaryMonitorSize();
    std::tie(options.width, options.height) = defaultWindowSizeFor(screenWidth, screenHeight);
    // The first page of a PDF named on the command line is drawn on what the
    // processors have spare while the window and the web process start.
    std::vector<std::string> pdfArgs;
    for (const auto& path : app.args) {
        if (kindOf(path) == "pdf") pdfArgs.push_back(path);
    }
    // read once: they place the window below and go with the page's document
    const auto savedPlacement = loadWindowState(app.folders.cfgDir);
    const auto pageState = lkStateGet(app.folders.cfgDir);
    grantStoredState(app.opened, pageState);
    if (!pdfArgs.empty()) {
        const int windowWidth = !savedPlacement          ? options.width
                                : savedPlacement->maximized ? screenWidth
                                                            : savedPlacement->width;
        pdfArea = pdfAreaGuess(pageState, windowWidth, primaryMonitorScale());
    }
    PdfFirstPages firstPages(
        pdfArgs,
        [](const std::string& path) {
            auto sizes = app.pdfs.pageSizes(path);
            if (!sizes) return Expected<PdfPicture>(fail(sizes.error()));
            return app.pdfs.render(path, 0, firstPageWidth(pdfArea, *sizes));
        },
        [](const std::string& path) { return modOf(path); }, PdfFirstPages::Priority::Idle);
    options.dataDir = app.folders.dataDir;
    options.pageURL = pdfKey ? pageAddress() : fileURL(app.folders.uiDir + "/index.html");
    options.automation = automationRequested();
    options.accelerated = useAcceleratedCompositing(render);
    // Tests print to a file; only an automated session may redirect printing.
    if (const char* pdf = std::getenv("FOLIOQUILL_PRINT_PDF"); options.automation && pdf && *pdf == '/') {
        options.printPdfPath = pdf;
    }
    options.iconPng = windowIconPng();
    options.schemes = {kPdfScheme, kDocScheme, kPageScheme};
    if (sandboxCheck.valid()) {
        const WebSandboxCheck sandbox = sandboxCheck.get();
        options.sandbox = sandbox.usable;
        if (!sandbox.usable) g_message("the page's web process runs without a sandbox: %s", sandbox.why.c_str());
    }
    auto host = WebViewHost::create(options);
    if (!host) fatal(host.error());
    traceMark("web view created");
    WebViewHost& view = **host;
    pageView = &view;
    // Static: threads of the update check report through it until the process ends.
    static PlatformWindowServices window(view);
    app.window = &window;

    // The page's navigation starts the web and network processes, the
    // longest step of a start: it goes first, and the rest of the window's
    // set-up runs while they start. Nothing reaches the page's calls before
    // the main loop runs, so what they use only has to be ready by then.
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
    if (auto st = view.bind(functions.names(), carry); !st) fatal(st.error());
    servePageFiles(view);
    if (pdfKey) {
        servePdfPages(view, pool, app.pdfs, *pdfKey, app.opened, &firstPages);
        serveDocuments(view, pool, app.opened, *pdfKey);
    }
    // The start's questions go with the page's document; the main loop that
    // answers calls runs only after this, so the answers are the same.
    if (const std::string script = startQuestionsScript(app, pageState); !script.empty()) view.addStartScript(script);
    traceMark("page requested");
    view.navigate(options.pageURL);

    OcrJobs ocrJobs(ocrWorkerFor(app.exe), [&window](int64_t id, std::string record) {
        window.callPage(ocrDoneScript(id, record));
    });
    app.ocr = &ocrJobs;

    auto savePlacement = [&hooksRef] {
        if (!hooksRef) return;
        const auto now = hooksRef->state();
        if (!now) return;
        const auto toState = [](const ScreenRect& r, bool maximized) {
            return WindowState{r.x, r.y, r.width, r.height, maximized};
        };
        std::optional<WindowState> lastNormal;
        if (now->lastNormal) lastNormal = toState(*now->lastNormal, false);
        const auto record = placementToSave({toState(now->rect, now->maximized), now->minimized}, lastNormal,
                                            loadWindowState(app.folders.cfgDir));
        if (record) (void)saveWindowState(app.folders.cfgDir, *record);
    };
    // Every way out takes the page's unsaved text and state first, once.
    auto flushBeforeLeaving = [&view](bool keepUnsaved) {
        static bool flushed = false;
        if (flushed) return;
        flushed = true;
        const auto answer = view.evaluateText(leavingScript(), kPageAnswerBound);
        const Status st = keepLeaving(app.folders.cfgDir, app.folders.recoveryDir(), answer.value_or(""), keepUnsaved,
                                     app.opened);
        if (!st && answer) g_warning("the unsaved text was not all kept: %s", st.error().c_str());
    };
    // Set once the program is on its way out: a close asked meanwhile (its
    // event can arrive while the page's answer is awaited) asks nothing.
    static bool leaving = false;
    auto leave = [&view, savePlacement, flushBeforeLeaving] {
        leaving = true;
        flushBeforeLeaving(true);
        savePlacement();
        view.quit();
    };
    window.setLeave(leave);
    view.onNoticeClose(leave);
    static bool closeAnyway = false;
    MainWindowHooks hooks(view.window(), {
        .mayClose = [&view] {
            if (leaving) return false;
            if (app.dirty.load() <= 0) return true;
            if (!askCloseAnyway(view.window())) return false;
            closeAnyway = true;
            return true;
        },
        // "Close anyway" gives the unsaved edits up.
        .closing = [savePlacement, flushBeforeLeaving] {
            flushBeforeLeaving(!closeAnyway);
            savePlacement();
        },
        .closeActiveTab = [&view] { view.evaluate("window.lk && window.lk.closeActive()"); },
        .activated = [&listener] { if (listener) listener->touch(); },
    });
    hooksRef = &hooks;
    if (const auto& saved = savedPlacement) {
        // A placement on a monitor that is gone would put the window out of reach.
        std::vector<ScreenArea> areas;
        for (const auto& m : hooks.monitors()) areas.push_back({m.x, m.y, m.width, m.height});
        if (touchesAnyMonitor(*saved, areas)) {
            hooks.place({saved->left, saved->top, saved->width, saved->height}, saved->maximized);
        }
    }
    traceMark("window placed");
    view.show();
    traceMark("window shown");

    forwarded.attach(view);
    onTerminationSignals([leave] {
        leave();
        // the question's own loop would keep the program waiting for an answer
        dismissCloseQuestion();
    });

    startUpdateCheck(app, &window);
    startHeapTrim();
    view.run();
    savePlacement();
    pool.shutdown();
    listener.reset();
    app.window = nullptr;
    app.ocr = nullptr;
    return 0;
}
