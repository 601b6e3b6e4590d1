// The sidebar's folder and its tree, listed one folder at a time. Each list
// shows the answer to its newest listing only, and a tree replaced by
// another folder never takes answers meant for the old one.
import { byId, h } from "../../ui/dom.js";
import { callHost, errText } from "../../ui/host.js";
import { toastError } from "../../ui/toast.js";
import { base } from "../../core/paths.js";
import { iconOf } from "../../core/icons.js";
import { entryKind } from "../../core/catalogue.js";
import { treeKey, revealChain, emptyListText, listedFolder } from "../../core/tree.js";
import { createLatest } from "../../core/latest.js";

export function installFolder({ store, settings, commands }) {
  const latest = createLatest();
  // The tree shown: its root list and its folder nodes by treeKey.
  let tree = { root: null, nodes: new Map() };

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

  async function loadDir(t, dir, list) {
    const isLatest = latest.begin(list);
    let listing;
    try {
      listing = await listed(dir);
    } catch (e) {
      if (isLatest()) list.replaceChildren(h("li", "empty", errText(e)));
      return null;
    }
    if (!isLatest()) return null;
    list.replaceChildren();
    const entries = listing && Array.isArray(listing.entries) ? listing.entries : [];
    if (!entries.length) list.append(h("li", "empty", emptyListText(settings.state.allFiles)));
    for (const entry of entries) {
      if (!entry || typeof entry.path !== "string") continue;
      const li = h("li");
      const row = h("div", entry.dir ? "row dir" : "row");
      row.dataset.path = entry.path;
      const caret = h("span", "caret", entry.dir ? "\u25b8" : "");
      const name = h("span", "nm", entry.name ?? base(entry.path));
      name.title = entry.path;
      row.append(caret, h("span", "ic", iconOf(entryKind(entry))), name);
      li.append(row);
      if (entry.dir) {
        const sub = h("ul", "hidden");
        li.append(sub);
        t.nodes.set(treeKey(entry.path), { list: sub, loaded: false, caret, path: entry.path });
        row.addEventListener("click", () => toggleDir(entry.path));
      } else {
        row.addEventListener("click", () => commands.run("open-path", entry.path));
      }
      list.append(li);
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
    const t = { root: h("ul"), nodes: new Map() };
    tree = t;
    byId("tree").replaceChildren(t.root);
    const listing = await loadDir(t, dir, t.root);
    if (!isLatest()) return;
    settings.set("folder", listedFolder(listing, dir));
    showFolderName();
    const doc = store.active();
    if (doc) revealInTree(doc.path);
  }

  async function toggleDir(path, open) {
    const t = tree;
    const node = t.nodes.get(treeKey(path));
    if (!node) return;
    const opening = open === undefined ? node.list.classList.contains("hidden") : !!open;
    if (opening && !node.loaded) {
      node.loaded = true; // before the wait, so a second click does not list it twice
      await loadDir(t, node.path, node.list);
    }
    node.list.classList.toggle("hidden", !opening);
    node.caret.textContent = opening ? "\u25be" : "\u25b8";
  }

  async function refreshDir(dir) {
    const folder = settings.state.folder;
    if (!folder) return;
    const t = tree;
    if (treeKey(dir) === treeKey(folder)) {
      if (t.root && t.root.isConnected) {
        t.nodes.clear();
        await loadDir(t, folder, t.root);
      }
      return;
    }
    const node = t.nodes.get(treeKey(dir));
    if (node && node.loaded) await loadDir(t, node.path, node.list);
  }

  async function revealInTree(path) {
    const chain = revealChain(settings.state.folder, path);
    if (!chain) return;
    for (const at of chain) await toggleDir(at, true);
    markActiveRow();
  }

  function markActiveRow() {
    const doc = store.active();
    const want = doc ? treeKey(doc.path) : null;
    let activeRow = null;
    for (const row of byId("tree").querySelectorAll(".row")) {
      const on = want !== null && treeKey(row.dataset.path) === want;
      row.classList.toggle("active", on);
      if (on) activeRow = row;
    }
    if (activeRow) activeRow.scrollIntoView({ block: "nearest", inline: "nearest" });
  }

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
