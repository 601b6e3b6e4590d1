// Editing, saving and watching documents for changes on disk. The editor
// itself is still to come: edit mode is not entered yet, so no tab has
// unsaved changes; saving, new files and reloading already talk to the host.
import { ctx, activeTab } from "./ctx.js";
import { callHost, errText } from "./host.js";
import { toast, toastError } from "./toast.js";
import { confirmed } from "./ask.js";
import { base, dirOf, joinPath } from "./paths.js";
import { renderPane } from "./panes.js";
import { updateTab, openPath } from "./tabs.js";
import { pushRecent } from "./recent.js";
import { refreshDir } from "./folder.js";
import { saveState, updateDirtyCount } from "./persist.js";

export function buildEditor(tab, body) {
  // until the editor exists, a tab in edit mode shows its text
  const pre = document.createElement("pre");
  pre.className = "plain";
  pre.textContent = tab.editorText ?? tab.content ?? "";
  body.append(pre);
  tab.docEl = pre;
}

export function enterEdit(_tab) {}
export function leaveEdit(_tab) {}
export function toggleEdit() {}

export function hideChanged(tab) {
  if (tab.bar) tab.bar.remove();
  tab.bar = null;
  tab.changedBar = false;
}

function applySaved(tab, text, file) {
  tab.content = text;
  tab.editorText = text;
  tab.dirty = false;
  hideChanged(tab);
  if (file && typeof file === "object") {
    if (file.mod !== undefined) tab.mod = file.mod;
    if (file.size !== undefined) tab.size = file.size;
    if (file.html) tab.html = file.html;
  }
  if (tab.mode === "view") renderPane(tab);
  updateTab(tab);
  updateDirtyCount();
}

export async function save(tab, force) {
  if (!tab || !tab.editable) return;
  const text = tab.editorText ?? tab.content ?? "";
  if (!tab.dirty && !force) {
    toast("No changes to save");
    return;
  }
  let result;
  try {
    result = await callHost("lkSave", tab.path, text, tab.mod ?? "", !!force);
  } catch (e) {
    toast("Save failed: " + errText(e), true);
    return;
  }
  if (result && result.conflict) {
    const overwrite = await confirmed(
      '"' + tab.name + '" changed on disk since you opened it.\n\nOverwrite it with your version? The disk version is copied to the backup folder first.',
      "Overwrite",
      "Cancel",
    );
    if (overwrite) await save(tab, true);
    return;
  }
  applySaved(tab, text, result && result.file);
  toast("Saved " + tab.name);
}

export async function saveAs(tab) {
  if (!tab || !tab.editable) return;
  let chosen;
  try {
    chosen = await callHost("lkSaveAsDialog", tab.path);
  } catch (e) {
    toastError(e);
    return;
  }
  if (!chosen) return;
  const text = tab.editorText ?? tab.content ?? "";
  let result;
  try {
    result = await callHost("lkSave", chosen, text, "", true);
  } catch (e) {
    toast("Save failed: " + errText(e), true);
    return;
  }
  const file = (result && result.file) || {};
  for (const key of ["path", "name", "dir", "kind", "url", "editable"]) {
    if (file[key] !== undefined) tab[key] = file[key];
  }
  applySaved(tab, text, file);
  pushRecent(tab.path);
  refreshDir(tab.dir);
  saveState();
  toast("Saved as " + tab.name);
}

export async function newFile() {
  const active = activeTab();
  const folder = ctx.state.folder || (active ? active.dir : "");
  let chosen;
  try {
    chosen = await callHost("lkSaveAsDialog", folder ? joinPath(folder, "Untitled.md") : "Untitled.md");
  } catch (e) {
    toastError(e);
    return;
  }
  if (!chosen) return;
  let path = String(chosen);
  if (!/\.[A-Za-z0-9]{1,6}$/.test(base(path))) path += ".md";
  const title = base(path).replace(/\.[^.]*$/, "");
  try {
    await callHost("lkSave", path, "# " + title + "\n\n", "", true);
  } catch (e) {
    toast("Could not create: " + errText(e), true);
    return;
  }
  refreshDir(dirOf(path));
  await openPath(path, { edit: true });
}

export async function reloadTab(tab) {
  let info;
  try {
    info = await callHost("lkLoad", tab.path);
    if (!info || typeof info !== "object") throw new Error("the host answered no document");
  } catch (e) {
    toast("Reload failed: " + errText(e), true);
    return false;
  }
  const scroll = tab.scroll; // kept current by the view's own scrolling element
  for (const key of Object.keys(info)) {
    if (key !== "__proto__") tab[key] = info[key];
  }
  if (!tab.dirty) tab.editorText = null;
  hideChanged(tab);
  if (tab.mode === "view") {
    tab.scroll = scroll;
    renderPane(tab);
  }
  updateTab(tab);
  return true;
}

function showChanged(_tab) {
  // the changed bar comes with the editor
}

let polling = false;

export async function pollChanges() {
  const tab = activeTab();
  if (polling || !tab || !tab.editable || document.hidden) return;
  polling = true;
  try {
    let mod;
    try {
      mod = await callHost("lkMod", tab.path);
    } catch {
      return;
    }
    if (!mod || mod === tab.mod || activeTab() !== tab) return;
    if (!tab.dirty) {
      if (await reloadTab(tab)) toast(tab.name + " changed on disk, reloaded");
    } else if (!tab.changedBar && !tab.keepMine) {
      showChanged(tab);
    }
  } finally {
    polling = false;
  }
}
