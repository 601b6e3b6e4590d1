// Folioquill's page: creates the shared pieces, installs the features, the
// host's callback object and runs the start sequence.
//
// Layout of ui/src, checked by tests/page/imports.test.mjs:
//   core/             pure modules: no elements, no host calls, tested under Node
//   ui/               element helpers and the host's door, shared by all
//   features/<name>/  one folder per feature; imports core/, ui/ and its own folder
// This file is the only one that imports feature modules. Features reach each
// other only through what they are given here: the tab store, the settings,
// the named commands and the view registry.
import { highlighter } from "./ui/highlighter.js";
import { byId } from "./ui/dom.js";
import { callHost } from "./ui/host.js";
import { toast } from "./ui/toast.js";
import { createPersist } from "./ui/persist.js";
import { createTabStore } from "./core/store.js";
import { createSettings } from "./core/settings.js";
import { createCommands } from "./core/commands.js";
import { createViewRegistry } from "./core/views.js";
import { fillCatalogue } from "./core/catalogue.js";
import { createOpenQueue } from "./core/opener.js";
import { startActiveIndex } from "./core/tablogic.js";
import { startPlan, sidebarFolderOf, RECOVERY_MESSAGE } from "./core/start.js";
import { installTheme } from "./features/theme/theme.js";
import { installSidebar } from "./features/sidebar/sidebar.js";
import { installTypes, loadTypes } from "./features/types/types.js";
import { installFind } from "./features/find/find.js";
import { installPanes } from "./features/panes/panes.js";
import { registerBasicViews } from "./features/panes/views.js";
import { registerCodeView } from "./features/code/codeview.js";
import { installImage } from "./features/image/image.js";
import { registerFontView } from "./features/font/font.js";
import { registerHtmlView } from "./features/htmlview/htmlview.js";
import { registerPdfView, releaseFirstPicture } from "./features/pdf/pdf.js";
import { installTabs } from "./features/tabs/tabs.js";
import { installToolbar } from "./features/toolbar/toolbar.js";
import { installFolder } from "./features/folder/folder.js";
import { installRecent } from "./features/recent/recent.js";
import { installEditor } from "./features/editor/editor.js";
import { installSearch } from "./features/search/search.js";
import { installWelcome } from "./features/welcome/welcome.js";
import { installUpdate } from "./features/update/update.js";
import { installKeyboard } from "./features/keyboard/keyboard.js";
import { wireGuards } from "./features/guards/guards.js";
import { wireLinks } from "./features/links/links.js";
import { installPrint } from "./features/print/print.js";
import { ocrDone, analyzeImage, renderOcr } from "./features/ocr/ocr.js";

const store = createTabStore();
const settings = createSettings();
const commands = createCommands();
const views = createViewRegistry();
const persist = createPersist(settings, store);
const app = { store, settings, commands, views };

// the state record is saved after every change of it or of the tabs
settings.on("changed", () => persist.save());
for (const event of ["opened", "closed", "activated"]) store.on(event, () => persist.save());
store.on("changed", ({ keys }) => {
  if (keys.includes("path")) persist.save();
  if (keys.includes("dirty")) persist.sendDirtyCount();
});
store.on("closed", () => persist.sendDirtyCount());

const theme = installTheme(app);
const sidebar = installSidebar(app);
installTypes(app); // first to hear an activation, which closes its panel
const find = installFind(app, { viewOf: (id) => commands.run("view-of", id) });
installPanes(app, { paneTop: find.barFor });
registerBasicViews(views);
registerCodeView(views);
installImage(app, { ocr: { analyzeImage, renderOcr } });
registerFontView(views);
registerHtmlView(views);
registerPdfView(views);
installTabs(app);
const toolbar = installToolbar(app);
const folder = installFolder(app);
const recent = installRecent(app);
const editor = installEditor(app);
installSearch(app);
installWelcome(app);
const update = installUpdate(app, { saveStateNow: persist.saveNow });
installKeyboard(app);
wireGuards();
wireLinks(app);
installPrint(app);

const queue = createOpenQueue((path) => commands.run("open-path", path, { folderToSidebar: true }));
let pendingTypes = false;

window.lk = {
  openPaths(paths) {
    queue.openPaths(paths);
  },
  showTypes() {
    // after the forwarded paths, whose tabs would otherwise close the panel
    if (queue.ready) queue.settled().then(() => commands.run("show-types"));
    else pendingTypes = true;
  },
  closeActive() {
    commands.run("close-active");
  },
  ocrDone(id, result) {
    ocrDone(id, result);
  },
  updateState(state) {
    update.updateState(state);
  },
  // The host asks as the program ends, and waits for the answer.
  leaving() {
    return JSON.stringify({ ...editor.handOver(), state: persist.snapshot() });
  },
  editor: editor.automation,
  find: find.automation,
  // the colouring library, for the benchmarks' reference runs
  highlighter,
};

// After a crash of the web process: say so, and drop the fragment so that a
// later reload is an ordinary one.
function reportRecovery() {
  toast(RECOVERY_MESSAGE, true);
  try {
    history.replaceState(history.state, "", location.href.replace(/#.*$/, ""));
  } catch {
    // the fragment stays; the next start is a recovery start again
  }
}

// The welcome screen stays hidden while the start sequence may still open
// documents, so a document never appears after a flash of it.
function started() {
  document.body.classList.remove("starting");
}

async function init() {
  // the start's questions travel together; each answer is used in order
  const typesLoaded = loadTypes().catch(() => fillCatalogue(null));
  const argsAsked = callHost("lkArgs").catch(() => null);
  const infoAsked = callHost("lkInfo").catch(() => null);
  let stored = {};
  try {
    stored = await callHost("lkStateGet");
  } catch {
    // the defaults
  }
  settings.load(stored);
  // opening tabs saves the state, so keep what the last run left first
  const remembered = { ...settings.state };

  await typesLoaded;

  byId("allFiles").checked = !!settings.state.allFiles;
  byId("w-auto").checked = settings.state.autoUpdate !== false;
  theme.applyTheme();
  sidebar.applySidebar();
  sidebar.applySideWidth();
  recent.renderRecent();
  folder.showFolderName();

  infoAsked.then((info) => {
    if (info && info.version) byId("w-version").textContent = "Folioquill " + info.version;
  });

  const args = await argsAsked;
  const plan = startPlan(args, remembered, location.hash);
  if (!plan.files.length) started();
  if (plan.recovery) reportRecovery();
  if (plan.files.length) {
    // The sidebar's tree waits for the documents, then goes into the frame
    // that first shows them: drawn after them, it was the last change of the
    // screen a second later. Its listing is asked for now, beside their loads.
    folder.holdListing(plan.folder);
    folder.listEarly(plan.folder || sidebarFolderOf(plan.files));
  } else if (plan.folder) {
    await folder.setFolder(plan.folder);
  }

  for (const path of plan.files) {
    await commands.run("open-path", path, { activate: false, quiet: !plan.fromArgs });
  }
  const index = startActiveIndex(store.docs.length, plan.fromArgs, plan.active);
  store.activate(index >= 0 ? store.docs[index].id : null);
  started();
  if (plan.files.length) await folder.releaseListing();

  await queue.start();

  if (plan.types || pendingTypes) {
    pendingTypes = false;
    await commands.run("show-types");
  }
  setInterval(editor.pollChanges, 2000);
  theme.watchScheme();
  await update.catchUp();
  // a long document's second step is in before the page counts as ready
  if (store.activeId !== null) await commands.run("view-complete", store.activeId);
  releaseFirstPicture();
  document.body.dataset.ready = "1";
}

// follow the system until the stored theme is known, so a dark desktop sees no light flash
theme.applyTheme();
toolbar.updateToolbar();
init().finally(started);
