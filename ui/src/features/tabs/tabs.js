// Opening a path, the tab buttons, activation, closing and cycling.
import { byId, h, keyUsed } from "../../ui/dom.js";
import { callHost, callQuietly, errText } from "../../ui/host.js";
import { toast, toastError } from "../../ui/toast.js";
import { confirmed } from "../../ui/ask.js";
import { norm, same } from "../../core/paths.js";
import { iconOf } from "../../core/icons.js";
import { treeKey } from "../../core/tree.js";
import { cycleIndex, indexAfterClose } from "../../core/tablogic.js";
import { createShared } from "../../core/latest.js";

function focusLost() {
  const el = document.activeElement;
  return !el || el === document.body || !el.isConnected || el.getClientRects().length === 0;
}

export function installTabs({ store, commands }) {
  const buttons = new Map(); // id -> tab button
  const loads = createShared(); // by treeKey of the path

  function activate(id) {
    store.activate(id);
  }

  // Options: activate (default true), quiet (no error toast), find (a query), edit.
  const FOLDER_ERROR = "that is a folder: ";

  async function openPath(path, options = {}) {
    const p = norm(path);
    const activateIt = options.activate !== false;
    let doc = store.find((d) => same(d.path, p));
    if (!doc) {
      const id = await loads.run(treeKey(p), () => load(p, options));
      doc = id === null ? null : store.get(id);
      if (!doc) return null;
    }
    if (activateIt) activate(doc.id);
    if (options.find) commands.run("find", options.find, doc.id);
    if (options.edit) commands.run("enter-edit", doc.id);
    return doc;
  }

  async function load(p, options) {
    let info;
    try {
      info = await callHost("lkLoad", p);
      if (!info || typeof info !== "object" || typeof info.path !== "string") {
        throw new Error("the host answered no document");
      }
    } catch (e) {
      // A folder handed over by a later start shows in the sidebar, as on a first start.
      if (options.folderToSidebar && errText(e).startsWith(FOLDER_ERROR)) {
        await commands.run("set-folder", p);
        return null;
      }
      if (!options.quiet) toast("Cannot open: " + errText(e), true);
      return null;
    }
    return store.add(info).id;
  }

  function addTabButton(doc) {
    const id = doc.id;
    const btn = h("div", "tab");
    btn.dataset.id = String(id);
    btn.title = doc.path;
    btn.setAttribute("role", "tab");
    btn.setAttribute("aria-selected", "false");
    btn.tabIndex = -1;
    // the name read out is the file name and, when there are changes, "unsaved"
    const icon = h("span", "ic", iconOf(doc.kind));
    const dot = h("span", "dot", "\u25cf");
    const close = h("span", "x", "\u00d7");
    for (const el of [icon, dot, close]) el.setAttribute("aria-hidden", "true");
    btn.append(icon, h("span", "nm", doc.name), dot, h("span", "sr-only unsaved"), close);
    setUnsaved(btn, doc.dirty);
    btn.addEventListener("click", (e) => {
      if (e.button !== 0) return;
      if (e.target.closest(".x")) closeTab(id);
      else activate(id);
    });
    // the middle button closes without activating; its press must not start autoscroll
    btn.addEventListener("mousedown", (e) => {
      if (e.button === 1) e.preventDefault();
    });
    btn.addEventListener("auxclick", (e) => {
      if (e.button !== 1) return;
      e.preventDefault();
      closeTab(id);
    });
    byId("tabs").append(btn);
    buttons.set(id, btn);
  }

  function setUnsaved(btn, dirty) {
    btn.classList.toggle("dirty", !!dirty);
    btn.querySelector(".unsaved").textContent = dirty ? ", unsaved" : "";
  }

  function updateTabButton(doc) {
    const btn = buttons.get(doc.id);
    if (!btn) return;
    btn.title = doc.path;
    btn.querySelector(".ic").textContent = iconOf(doc.kind);
    btn.querySelector(".nm").textContent = doc.name;
    setUnsaved(btn, doc.dirty);
  }

  async function closeTab(id) {
    const doc = store.get(id);
    if (!doc) return false;
    if (
      doc.dirty &&
      !(await confirmed('Close "' + doc.name + '" without saving?\n\nYour changes will be lost.', "Close without saving", "Keep it open"))
    ) {
      return false;
    }
    const wasActive = store.activeId === id;
    const index = store.indexOf(id);
    if (index < 0) return false; // closed meanwhile
    store.remove(id);
    if (wasActive) {
      const next = indexAfterClose(index, store.docs.length);
      activate(next >= 0 ? store.docs[next].id : null);
    }
    return true;
  }

  function cycle(step) {
    const docs = store.docs;
    const next = cycleIndex(store.indexOf(store.activeId), step, docs.length);
    if (next >= 0) activate(docs[next].id);
  }

  function closeActive() {
    const doc = store.active();
    if (doc) closeTab(doc.id);
  }

  // The open dialog: each chosen path opens after the one before, the last ends active.
  async function openDialog() {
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

  store.on("opened", ({ doc }) => addTabButton(doc));
  store.on("closed", ({ doc }) => {
    const btn = buttons.get(doc.id);
    buttons.delete(doc.id);
    if (btn) btn.remove();
  });
  store.on("changed", ({ doc }) => updateTabButton(doc));
  store.on("activated", ({ doc }) => {
    for (const [id, btn] of buttons) {
      const on = !!doc && id === doc.id;
      btn.classList.toggle("active", on);
      btn.setAttribute("aria-selected", String(on));
      btn.tabIndex = on ? 0 : -1;
    }
    // with no document left the welcome takes the focus that went with the
    // last tab; a document shown takes it itself (see the panes)
    if (!doc) {
      setTimeout(() => {
        if (focusLost() && store.activeId === null) focusActiveTab();
      }, 0);
    }
    const title = doc ? doc.name + " \u2013 Folioquill" : "Folioquill";
    document.title = title;
    callQuietly("lkSetTitle", title);
    if (doc) buttons.get(doc.id).scrollIntoView({ block: "nearest", inline: "nearest" });
  });

  // The tab strip as a tab list: arrows move the focus, Enter or Space
  // shows the focused tab, Delete closes it.
  const strip = byId("tabs");
  strip.addEventListener("keydown", (e) => {
    const tab = e.target.closest(".tab");
    if (!tab || e.altKey || e.ctrlKey || e.metaKey) return;
    const all = Array.from(strip.querySelectorAll(".tab"));
    const id = Number(tab.dataset.id);
    let to = -1;
    switch (e.key) {
      case "ArrowLeft":
        to = (all.indexOf(tab) + all.length - 1) % all.length;
        break;
      case "ArrowRight":
        to = (all.indexOf(tab) + 1) % all.length;
        break;
      case "Home":
        to = 0;
        break;
      case "End":
        to = all.length - 1;
        break;
      case "Enter":
      case " ":
        // the pane takes the focus when it shows; it stays in the tab list
        activate(id);
        tab.focus();
        break;
      case "Delete":
        closeTab(id).then((closed) => {
          if (closed) focusActiveTab();
        });
        break;
      default:
        return;
    }
    keyUsed(e);
    if (to >= 0) all[to].focus();
  });

  function focusActiveTab() {
    const active = store.activeId === null ? null : buttons.get(store.activeId);
    const target = active || byId("w-open");
    if (target) target.focus();
  }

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

  commands.register("open-path", openPath);
  commands.register("open-dialog", openDialog);
  commands.register("close-tab", closeTab);
  commands.register("close-active", closeActive);
  commands.register("cycle-tab", cycle);
  commands.register("activate", activate);
  commands.register("activate-index", (index) => {
    const doc = store.docs[index];
    if (doc) activate(doc.id);
  });
}
