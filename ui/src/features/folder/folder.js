// The sidebar's folder and its tree, listed one folder at a time. Each list
// shows the answer to its newest listing only, and a tree replaced by
// another folder never takes answers meant for the old one.
import { byId, h, keyUsed } from "../../ui/dom.js";
import { callHost, errText } from "../../ui/host.js";
import { toastError } from "../../ui/toast.js";
import { base } from "../../core/paths.js";
import { iconOf } from "../../core/icons.js";
import { entryKind } from "../../core/catalogue.js";
import { treeKey, revealChain, emptyListText, listedFolder } from "../../core/tree.js";
import { createTreeModel, visibleRange, scrollToShow, treeKeyAction, typeAheadIndex } from "../../core/treemodel.js";
import { createLatest } from "../../core/latest.js";
import { listingReader } from "../../core/listing.js";

// Entries read from a listing between two chances for the window to paint.
const SLICE = 10000;
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

export function installFolder({ store, settings, commands }) {
  const latest = createLatest();

  function showFolderName() {
    const el = byId("folderName");
    const folder = settings.state.folder ? String(settings.state.folder) : "";
    if (!folder) {
      el.textContent = "No folder open";
      el.title = "";
      return;
    }
    el.textContent = base(folder) || folder;
    el.title = folder;
  }

  // While the start sequence opens documents the tree waits for their first
  // paint (held: the folder to list then, and whether the start named it, so
  // opened documents do not replace it); a listing asked for early is kept
  // for it (early: { key, answer }).
  let held = null;
  let early = null;
  const listingKey = (dir) => treeKey(dir) + "\n" + !!settings.state.allFiles;

  function listed(dir) {
    if (early && early.key === listingKey(dir)) {
      const { answer } = early;
      early = null;
      return answer;
    }
    return callHost("lkList", dir, !!settings.state.allFiles);
  }

  function holdListing(dir) {
    held = { dir: dir || "", named: !!dir };
  }

  // Asks for dir's listing now, for the tree shown after the hold.
  function listEarly(dir) {
    if (!dir) return;
    const answer = callHost("lkList", dir, !!settings.state.allFiles);
    answer.catch(() => {}); // an error shows when the tree takes it
    early = { key: listingKey(dir), answer };
  }

  async function releaseListing() {
    const wanted = held;
    held = null;
    if (wanted && wanted.dir) await setFolder(wanted.dir);
    early = null;
  }

  // The tree is drawn as a window of fixed-height rows over the model's
  // flat row list: a folder of 100,000 entries costs some 60 elements.
  const ROW_H = 24;
  const model = createTreeModel();
  const box = byId("tree");
  const list = h("div", "vtree");
  list.setAttribute("role", "tree");
  list.setAttribute("aria-label", "Folder");
  box.replaceChildren(list);
  const drawn = new Map(); // row index -> { row, el }
  let focusIndex = 0;
  let activeIndex = -1;
  let drawQueued = false;
  const pending = new Map(); // folder key -> its listing under way

  function rowElement(r) {
    if (!r.entry) {
      const el = h("div", "empty", r.text);
      el.setAttribute("role", "none");
      return el;
    }
    const { entry } = r;
    const el = h("div", entry.dir ? "row dir" : "row");
    el.setAttribute("role", "treeitem");
    el.setAttribute("aria-level", String(r.level + 1));
    el.setAttribute("aria-setsize", String(r.setsize));
    el.setAttribute("aria-posinset", String(r.pos));
    el.dataset.path = entry.path;
    const name = h("span", "nm", entry.name ?? base(entry.path));
    name.title = entry.path;
    // the row is read by its name; aria-expanded says what the caret shows
    const caret = h("span", "caret", "");
    const icon = h("span", "ic", iconOf(entryKind(entry)));
    for (const part of [caret, icon]) part.setAttribute("aria-hidden", "true");
    el.append(caret, icon, name);
    return el;
  }

  // A folder's row stays drawn while it opens and closes (rows are kept
  // by the model), so its state is set on every draw.
  function showOpen(el, entry) {
    if (!entry.dir) return;
    const open = model.isOpen(entry.path);
    if (el.getAttribute("aria-expanded") === String(open)) return;
    el.setAttribute("aria-expanded", String(open));
    el.firstChild.textContent = open ? "\u25be" : "\u25b8";
  }

  function draw() {
    drawQueued = false;
    const rows = model.rows();
    list.style.height = rows.length * ROW_H + "px";
    const { first, last } = visibleRange(rows.length, ROW_H, box.scrollTop, box.clientHeight);
    const hadFocus = list.contains(document.activeElement);
    const want = new Set();
    for (let i = first; i <= last; i++) want.add(i);
    // the focused row stays in the document, so scrolling never drops the focus
    if (focusIndex < rows.length) want.add(focusIndex);
    for (const [i, d] of drawn) {
      if (!want.has(i) || d.row !== rows[i]) {
        d.el.remove();
        drawn.delete(i);
      }
    }
    for (const i of want) {
      let d = drawn.get(i);
      if (!d) {
        d = { row: rows[i], el: rowElement(rows[i]) };
        d.el.style.top = i * ROW_H + "px";
        d.el.style.paddingLeft = 6 + rows[i].level * 14 + "px";
        d.el.dataset.index = String(i);
        drawn.set(i, d);
        list.append(d.el);
      }
      if (rows[i].entry) {
        showOpen(d.el, rows[i].entry);
        d.el.tabIndex = i === focusIndex ? 0 : -1;
        d.el.classList.toggle("active", i === activeIndex);
        d.el.setAttribute("aria-selected", String(i === activeIndex));
      }
    }
    // a row drawn anew in place of the focused one takes the focus over
    const f = drawn.get(focusIndex);
    if (hadFocus && f && document.activeElement !== f.el && f.row.entry) f.el.focus({ preventScroll: true });
  }

  function redraw() {
    // rows changed: a row's index may now hold another row
    const rows = model.rows();
    if (focusIndex >= rows.length) focusIndex = Math.max(0, rows.length - 1);
    draw();
  }

  box.addEventListener("scroll", () => {
    if (drawQueued) return;
    drawQueued = true;
    requestAnimationFrame(draw);
  });
  new ResizeObserver(() => draw()).observe(box);

  // A tree replaced by another folder takes no answers meant for the old one.
  let generation = 0;
  async function loadDir(folder, dir) {
    const ask = latest.begin(folder === null ? "\n" : treeKey(folder));
    const gen = generation;
    const isLatest = () => ask() && gen === generation;
    let listing;
    try {
      listing = await listed(dir);
    } catch (e) {
      if (isLatest()) {
        model.setError(folder, errText(e));
        redraw();
      }
      return null;
    }
    if (!isLatest()) return null;
    const reader = listingReader(listing);
    const entries = [];
    // a large folder is read a slice per task, so the window keeps painting
    for (let at = 0; at < reader.count; at += SLICE) {
      if (at > 0) {
        await nextTask();
        if (!isLatest()) return null;
      }
      for (const e of reader.entries(at, at + SLICE)) entries.push(e);
    }
    model.setEntries(folder, entries, emptyListText(settings.state.allFiles));
    if (entries.length > SLICE) {
      // laying out the rows and finding the open document's are tasks apart
      await nextTask();
      if (!isLatest()) return null;
      model.rows();
      await nextTask();
      if (!isLatest()) return null;
    }
    markActiveRow();
    return listing;
  }

  async function setFolder(dir) {
    if (!dir) return;
    if (held) {
      held.dir = dir;
      return;
    }
    const isLatest = latest.begin("folder");
    model.reset();
    generation++;
    pending.clear();
    focusIndex = 0;
    box.scrollTop = 0;
    redraw();
    const listing = await loadDir(null, dir);
    if (!isLatest()) return;
    settings.set("folder", listedFolder(listing, dir));
    showFolderName();
    const doc = store.active();
    if (doc) revealInTree(doc.path);
  }

  // A folder is listed once; closing and opening it again shows the same entries.
  async function toggleDir(path, open) {
    const opening = open === undefined ? !model.isOpen(path) : !!open;
    const key = treeKey(path);
    if (opening && !model.isListed(path)) {
      if (!pending.has(key)) {
        const wait = loadDir(path, path).finally(() => pending.get(key) === wait && pending.delete(key));
        pending.set(key, wait);
      }
      await pending.get(key);
    }
    if (model.setOpen(path, opening)) redraw();
  }

  async function refreshDir(dir) {
    const folder = settings.state.folder;
    if (!folder) return;
    if (treeKey(dir) === treeKey(folder)) {
      await loadDir(null, folder);
      return;
    }
    if (model.isListed(dir)) await loadDir(dir, dir);
  }

  async function revealInTree(path) {
    const chain = revealChain(settings.state.folder, path);
    if (!chain) return;
    for (const at of chain) await toggleDir(at, true);
    markActiveRow();
  }

  function markActiveRow() {
    const doc = store.active();
    activeIndex = doc ? model.indexOf(doc.path) : -1;
    if (activeIndex >= 0) {
      // the keyboard's place is kept while the tree has the focus
      if (!list.contains(document.activeElement)) focusIndex = activeIndex;
      box.scrollTop = scrollToShow(activeIndex, ROW_H, box.scrollTop, box.clientHeight);
    }
    redraw();
  }

  function focusRow(i) {
    focusIndex = i;
    box.scrollTop = scrollToShow(i, ROW_H, box.scrollTop, box.clientHeight);
    draw();
    const d = drawn.get(i);
    if (d) d.el.focus({ preventScroll: true });
  }

  function activate(row) {
    if (row.entry.dir) toggleDir(row.entry.path);
    else commands.run("open-path", row.entry.path);
  }

  list.addEventListener("click", (e) => {
    const el = e.target.closest(".row");
    if (!el || !list.contains(el)) return;
    const d = drawn.get(Number(el.dataset.index));
    if (!d || !d.row.entry) return;
    focusIndex = Number(el.dataset.index);
    draw();
    activate(d.row);
  });

  let typed = "";
  let typedAt = 0;
  list.addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const rows = model.rows();
    const action = treeKeyAction(rows, focusIndex, e.key);
    if (action) {
      typed = "";
      keyUsed(e);
      if ("focus" in action) focusRow(action.focus);
      else if (action.open) toggleDir(action.open, true);
      else if (action.close) toggleDir(action.close, false);
      else if (action.activate) activate(action.activate);
      return;
    }
    if (e.key.length === 1 && e.key !== " ") {
      const now = performance.now();
      typed = now - typedAt < 700 ? typed + e.key : e.key;
      typedAt = now;
      const i = typeAheadIndex(rows, focusIndex, typed);
      keyUsed(e);
      if (i >= 0) focusRow(i);
    }
  });

  async function openFolderDialog() {
    let dir;
    try {
      dir = await callHost("lkFolderDialog");
    } catch (e) {
      toastError(e);
      return;
    }
    if (!dir) return;
    commands.run("toggle-sidebar", true);
    await setFolder(dir);
    byId("search").value = "";
    commands.run("run-search");
  }

  function useDocumentFolder() {
    const doc = store.active();
    if (!doc) return;
    commands.run("toggle-sidebar", true);
    setFolder(doc.dir);
  }

  store.on("opened", ({ doc }) => {
    if (!settings.state.folder && !(held && held.named)) setFolder(doc.dir);
  });
  store.on("activated", ({ doc }) => {
    if (doc) revealInTree(doc.path);
    markActiveRow();
  });

  byId("btn-openFolder").addEventListener("click", openFolderDialog);
  byId("btn-useFolder").addEventListener("click", useDocumentFolder);
  byId("allFiles").addEventListener("change", (e) => {
    settings.set("allFiles", e.target.checked);
    if (settings.state.folder) setFolder(settings.state.folder);
  });

  commands.register("open-folder-dialog", openFolderDialog);
  commands.register("use-document-folder", useDocumentFolder);
  commands.register("set-folder", setFolder);
  commands.register("refresh-dir", refreshDir);
  return { setFolder, showFolderName, holdListing, listEarly, releaseListing };
}
