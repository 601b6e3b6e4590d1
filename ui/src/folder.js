// The sidebar's folder and its tree, listed one folder at a time.
import { ctx, activeTab } from "./ctx.js";
import { byId, h } from "./dom.js";
import { callHost, errText } from "./host.js";
import { base, norm, isPosix, sepOf } from "./paths.js";
import { iconOf } from "./icons.js";
import { saveState } from "./persist.js";
import { toastError } from "./toast.js";
import { toggleSidebar } from "./sidebar.js";
import { openPath } from "./tabs.js";
import { runSearch } from "./search.js";

// Folder nodes by path; Windows paths ignore case, POSIX paths keep it.
const nodes = new Map();
const keyOf = (p) => {
  const n = norm(p);
  return isPosix(n) ? n : n.toLowerCase();
};

export function showFolderName() {
  const el = byId("folderName");
  const folder = ctx.state.folder ? String(ctx.state.folder) : "";
  if (!folder) {
    el.textContent = "No folder open";
    el.title = "";
    return;
  }
  el.textContent = base(folder) || folder;
  el.title = folder;
}

export async function setFolder(dir) {
  if (!dir) return;
  nodes.clear();
  const root = h("ul");
  byId("tree").replaceChildren(root);
  const listing = await loadDir(dir, root);
  ctx.state.folder = listing && typeof listing.dir === "string" && listing.dir ? listing.dir : norm(dir);
  showFolderName();
  const tab = activeTab();
  if (tab) revealInTree(tab.path);
  saveState();
}

export async function loadDir(dir, list) {
  let listing;
  try {
    listing = await callHost("lkList", dir, !!ctx.state.allFiles);
  } catch (e) {
    list.replaceChildren(h("li", "empty", errText(e)));
    return null;
  }
  list.replaceChildren();
  const entries = listing && Array.isArray(listing.entries) ? listing.entries : [];
  if (!entries.length) {
    list.append(h("li", "empty", ctx.state.allFiles ? "Empty folder" : "No documents here"));
  }
  for (const entry of entries) {
    if (!entry || typeof entry.path !== "string") continue;
    const li = h("li");
    const row = h("div", entry.dir ? "row dir" : "row");
    row.dataset.path = entry.path;
    const caret = h("span", "caret", entry.dir ? "\u25b8" : "");
    const name = h("span", "nm", entry.name ?? base(entry.path));
    name.title = entry.path;
    row.append(caret, h("span", "ic", iconOf(entry.dir ? "folder" : entry.kind)), name);
    li.append(row);
    if (entry.dir) {
      const sub = h("ul", "hidden");
      li.append(sub);
      nodes.set(keyOf(entry.path), { list: sub, loaded: false, caret, path: entry.path });
      row.addEventListener("click", () => toggleDir(entry.path));
    } else {
      row.addEventListener("click", () => openPath(entry.path));
    }
    list.append(li);
  }
  markActiveRow();
  return listing;
}

export async function toggleDir(path, open) {
  const node = nodes.get(keyOf(path));
  if (!node) return;
  const opening = open === undefined ? node.list.classList.contains("hidden") : !!open;
  if (opening && !node.loaded) {
    node.loaded = true; // before the wait, so a second click does not list it twice
    await loadDir(node.path, node.list);
  }
  node.list.classList.toggle("hidden", !opening);
  node.caret.textContent = opening ? "\u25be" : "\u25b8";
}

export async function refreshDir(dir) {
  const folder = ctx.state.folder;
  if (!folder) return;
  if (keyOf(dir) === keyOf(folder)) {
    const root = byId("tree").querySelector(":scope > ul");
    if (root) {
      for (const key of [...nodes.keys()]) nodes.delete(key);
      await loadDir(folder, root);
    }
    return;
  }
  const node = nodes.get(keyOf(dir));
  if (node && node.loaded) await loadDir(node.path, node.list);
}

export async function revealInTree(path) {
  const folder = ctx.state.folder ? norm(ctx.state.folder) : "";
  if (!folder) return;
  const p = norm(path);
  const sep = sepOf(folder);
  const prefix = folder.endsWith(sep) ? folder : folder + sep;
  if (!keyOf(p).startsWith(keyOf(prefix))) return;
  const parts = p.slice(prefix.length).split(sep);
  let at = folder;
  for (const segment of parts.slice(0, -1)) {
    at = at.endsWith(sep) ? at + segment : at + sep + segment;
    await toggleDir(at, true);
  }
  markActiveRow();
}

export function markActiveRow() {
  const tab = activeTab();
  const want = tab ? keyOf(tab.path) : null;
  let activeRow = null;
  for (const row of byId("tree").querySelectorAll(".row")) {
    const on = want !== null && keyOf(row.dataset.path) === want;
    row.classList.toggle("active", on);
    if (on) activeRow = row;
  }
  if (activeRow) activeRow.scrollIntoView({ block: "nearest", inline: "nearest" });
}

export async function openFolderDialog() {
  let dir;
  try {
    dir = await callHost("lkFolderDialog");
  } catch (e) {
    toastError(e);
    return;
  }
  if (!dir) return;
  toggleSidebar(true);
  await setFolder(dir);
  byId("search").value = "";
  runSearch();
}

export function useDocumentFolder() {
  const tab = activeTab();
  if (!tab) return;
  toggleSidebar(true);
  setFolder(tab.dir);
}

export function wireFolder() {
  byId("btn-openFolder").addEventListener("click", openFolderDialog);
  byId("btn-useFolder").addEventListener("click", useDocumentFolder);
  byId("allFiles").addEventListener("change", (e) => {
    ctx.state.allFiles = e.target.checked;
    saveState();
    if (ctx.state.folder) setFolder(ctx.state.folder);
  });
}
