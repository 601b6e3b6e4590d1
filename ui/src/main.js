// Folioquill's page: installs the host's callback object, wires the
// elements and runs the start sequence.
import { ctx } from "./ctx.js";
import { byId } from "./dom.js";
import { callHost } from "./host.js";
import { mergeState, storedTabPaths } from "./state.js";
import { fillCatalogue } from "./catalogue.js";
import { createOpenQueue } from "./opener.js";
import { startActiveIndex } from "./tablogic.js";
import { applyTheme, watchScheme } from "./theme.js";
import { applySidebar, applySideWidth, wireSplitter } from "./sidebar.js";
import { renderRecent } from "./recent.js";
import { setFolder, showFolderName, wireFolder } from "./folder.js";
import { openPath, activate, closeActive, wireTabbar } from "./tabs.js";
import { loadTypes, showTypes } from "./types.js";
import { pollChanges } from "./editor.js";
import { wireToolbar, updateToolbar } from "./toolbar.js";
import { wireKeyboard } from "./keyboard.js";
import { wireWelcome } from "./welcome.js";
import { wireUpdate, updateState } from "./update.js";
import { wireGuards } from "./guards.js";
import { wireLinks } from "./links.js";
import { ocrDone } from "./ocr.js";

const queue = createOpenQueue((path) => openPath(path));

window.lk = {
  openPaths(paths) {
    queue.openPaths(paths);
  },
  showTypes() {
    if (queue.ready) showTypes();
    else ctx.pendingTypes = true;
  },
  closeActive() {
    closeActive();
  },
  ocrDone(id, result) {
    ocrDone(id, result);
  },
  updateState(state) {
    updateState(state);
  },
};

function wire() {
  wireToolbar();
  wireTabbar();
  wireSplitter();
  wireFolder();
  wireWelcome();
  wireUpdate();
  wireKeyboard();
  wireGuards();
  wireLinks();
}

async function startArgs() {
  try {
    const a = await callHost("lkArgs");
    if (a && typeof a === "object") {
      return {
        files: Array.isArray(a.files) ? a.files.filter((p) => typeof p === "string" && p) : [],
        folder: typeof a.folder === "string" ? a.folder : "",
        types: a.types === true,
      };
    }
  } catch {
    // no arguments
  }
  return { files: [], folder: "", types: false };
}

async function init() {
  let stored = {};
  try {
    stored = await callHost("lkStateGet");
  } catch {
    // the defaults
  }
  ctx.state = mergeState(stored);
  ctx.stateLoaded = true;
  // opening tabs saves the state, so keep what the last run left first
  const storedActive = ctx.state.active;
  const storedTabs = storedTabPaths(ctx.state);

  try {
    await loadTypes();
  } catch {
    fillCatalogue(null);
  }

  byId("allFiles").checked = !!ctx.state.allFiles;
  byId("w-auto").checked = ctx.state.autoUpdate !== false;
  applyTheme();
  applySidebar();
  applySideWidth();
  renderRecent();
  showFolderName();

  try {
    const info = await callHost("lkInfo");
    if (info && info.version) byId("w-version").textContent = "Folioquill " + info.version;
  } catch {
    // no version text
  }

  const args = await startArgs();
  const folder = args.folder || (typeof ctx.state.folder === "string" ? ctx.state.folder : "");
  if (folder) await setFolder(folder);

  const fromArgs = args.files.length > 0;
  for (const path of fromArgs ? args.files : storedTabs) {
    await openPath(path, { activate: false, quiet: !fromArgs });
  }
  const index = startActiveIndex(ctx.tabs.length, fromArgs, storedActive);
  activate(index >= 0 ? ctx.tabs[index].id : null);

  await queue.start();

  if (args.types || ctx.pendingTypes) {
    ctx.pendingTypes = false;
    await showTypes();
  }
  setInterval(pollChanges, 2000);
  watchScheme();
  document.body.dataset.ready = "1";
}

// follow the system until the stored theme is known, so a dark desktop sees no light flash
applyTheme();
wire();
updateToolbar();
init();
