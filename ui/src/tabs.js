// Tabs: opening a path, the tab buttons, activation, closing and cycling.
import { ctx, tabById, activeTab } from "./ctx.js";
import { byId, h } from "./dom.js";
import { callHost, callQuietly, errText } from "./host.js";
import { norm, same } from "./paths.js";
import { iconOf } from "./icons.js";
import { cycleIndex, indexAfterClose } from "./tablogic.js";
import { toast, toastError } from "./toast.js";
import { confirmed } from "./ask.js";
import { saveState, updateDirtyCount } from "./persist.js";
import { renderPane } from "./panes.js";
import { pushRecent, renderRecent } from "./recent.js";
import { setFolder, revealInTree, markActiveRow } from "./folder.js";
import { showFind } from "./find.js";
import { enterEdit } from "./editor.js";
import { closeTypesPanel } from "./types.js";
import { updateToolbar, updateCrumbs, updateStatus } from "./toolbar.js";

function newTab(info) {
  const tab = {
    id: ctx.nextId++,
    mode: "view",
    dirty: false,
    editorText: null,
    scroll: 0,
    findOpen: false,
    pane: null,
    btn: null,
    body: null,
    docEl: null,
    ta: null,
    previewEl: null,
    langName: "",
    setCodeView: null,
    find: null,
    face: null,
    img: null,
    siblings: null,
    sibDir: "",
    changedBar: false,
    bar: null,
    keepMine: false,
  };
  for (const key of Object.keys(info)) {
    if (key !== "__proto__") tab[key] = info[key];
  }
  return tab;
}

export async function openPath(path, options = {}) {
  const p = norm(path);
  const activateIt = options.activate !== false;
  const open = ctx.tabs.find((t) => same(t.path, p));
  if (open) {
    if (activateIt) activate(open.id);
    if (options.find) showFind(open, options.find);
    if (options.edit) enterEdit(open);
    return open;
  }
  let info;
  try {
    info = await callHost("lkLoad", p);
    if (!info || typeof info !== "object" || typeof info.path !== "string") {
      throw new Error("the host answered no document");
    }
  } catch (e) {
    if (!options.quiet) toast("Cannot open: " + errText(e), true);
    return null;
  }
  const tab = newTab(info);
  tab.pane = h("div", "pane");
  tab.pane.dataset.id = String(tab.id);
  byId("content").append(tab.pane);
  renderPane(tab);
  ctx.tabs.push(tab);
  addTabButton(tab);
  if (activateIt) activate(tab.id);
  pushRecent(tab.path);
  if (!ctx.state.folder) setFolder(tab.dir);
  if (options.find) showFind(tab, options.find);
  if (options.edit) enterEdit(tab);
  saveState();
  return tab;
}

export function addTabButton(tab) {
  const btn = h("div", "tab");
  btn.dataset.id = String(tab.id);
  btn.title = tab.path;
  btn.append(h("span", "ic", iconOf(tab.kind)), h("span", "nm", tab.name), h("span", "dot", "\u25cf"), h("span", "x", "\u00d7"));
  btn.addEventListener("click", (e) => {
    if (e.button !== 0) return;
    if (e.target.closest(".x")) closeTab(tab.id);
    else activate(tab.id);
  });
  // the middle button closes without activating; its press must not start autoscroll
  btn.addEventListener("mousedown", (e) => {
    if (e.button === 1) e.preventDefault();
  });
  btn.addEventListener("auxclick", (e) => {
    if (e.button !== 1) return;
    e.preventDefault();
    closeTab(tab.id);
  });
  byId("tabbar").insertBefore(btn, byId("tab-add"));
  tab.btn = btn;
}

export function updateTab(tab) {
  if (!tab.btn) return;
  tab.btn.title = tab.path;
  tab.btn.querySelector(".ic").textContent = iconOf(tab.kind);
  tab.btn.querySelector(".nm").textContent = tab.name;
  tab.btn.classList.toggle("dirty", !!tab.dirty);
  updateCrumbs();
  updateStatus();
}

export function activate(id) {
  if (ctx.typesOpen) closeTypesPanel();
  const tab = id === null || id === undefined ? null : tabById(id);
  ctx.activeId = tab ? tab.id : null;
  for (const t of ctx.tabs) {
    t.pane.classList.toggle("active", t === tab);
    t.btn.classList.toggle("active", t === tab);
  }
  byId("welcome").classList.toggle("hidden", !!tab);
  const title = tab ? tab.name + " \u2013 Folioquill" : "Folioquill";
  document.title = title;
  callQuietly("lkSetTitle", title);
  if (tab) {
    tab.btn.scrollIntoView({ block: "nearest", inline: "nearest" });
    const target = tab.mode === "edit" && tab.ta ? tab.ta : tab.body;
    if (target) target.focus({ preventScroll: true });
    revealInTree(tab.path);
  } else {
    renderRecent();
  }
  updateToolbar();
  updateCrumbs();
  updateStatus();
  markActiveRow();
  saveState();
}

export async function closeTab(id) {
  const tab = tabById(id);
  if (!tab) return false;
  if (
    tab.dirty &&
    !(await confirmed('Close "' + tab.name + '" without saving?\n\nYour changes will be lost.', "Close without saving", "Keep it open"))
  ) {
    return false;
  }
  const index = ctx.tabs.indexOf(tab);
  if (index < 0) return false; // closed meanwhile
  tab.pane.remove();
  tab.btn.remove();
  if (tab.face && document.fonts) document.fonts.delete(tab.face);
  ctx.tabs.splice(index, 1);
  if (ctx.activeId === tab.id) {
    const next = indexAfterClose(index, ctx.tabs.length);
    activate(next >= 0 ? ctx.tabs[next].id : null);
  }
  updateDirtyCount();
  saveState();
  return true;
}

export function cycle(step) {
  const current = ctx.tabs.findIndex((t) => t.id === ctx.activeId);
  const next = cycleIndex(current, step, ctx.tabs.length);
  if (next >= 0) activate(ctx.tabs[next].id);
}

export function closeActive() {
  const tab = activeTab();
  if (tab) closeTab(tab.id);
}

// The open dialog: each chosen path opens after the one before, the last ends active.
export async function openDialog() {
  let paths;
  try {
    paths = await callHost("lkOpenDialog");
  } catch (e) {
    toastError(e);
    return;
  }
  if (!Array.isArray(paths)) return;
  for (const p of paths) {
    if (typeof p === "string" && p) await openPath(p);
  }
}

export function wireTabbar() {
  const bar = byId("tabbar");
  bar.addEventListener(
    "wheel",
    (e) => {
      if (!e.deltaY || e.shiftKey) return;
      bar.scrollLeft += e.deltaY;
      e.preventDefault();
    },
    { passive: false },
  );
  bar.addEventListener("dblclick", (e) => {
    if (e.target === bar) openDialog();
  });
  byId("tab-add").addEventListener("click", openDialog);
}
