// The toolbar, the crumbs and the status line.
import { activeTab } from "./ctx.js";
import { byId } from "./dom.js";
import { callHost } from "./host.js";
import { toastError } from "./toast.js";
import { statusLeft, statusRightHtml, crumbsHtml, toolbarShown } from "./status.js";
import { toggleSidebar } from "./sidebar.js";
import { toggleTheme } from "./theme.js";
import { openDialog } from "./tabs.js";
import { toggleEdit, save, saveAs, newFile } from "./editor.js";
import { showFind } from "./find.js";
import { toggleTypes } from "./types.js";

export function updateToolbar() {
  const tab = activeTab();
  for (const [id, shown] of Object.entries(toolbarShown(tab))) {
    byId(id).classList.toggle("hidden", !shown);
  }
  const edit = byId("btn-edit");
  const editing = !!tab && tab.mode === "edit";
  edit.textContent = editing ? "Done" : "Edit";
  edit.title = editing ? "Back to the document (Esc)" : "Edit (Ctrl+E)";
}

export function updateCrumbs() {
  const tab = activeTab();
  const el = byId("crumbs");
  el.innerHTML = crumbsHtml(tab);
  el.title = tab ? tab.path : "";
}

export function updateStatus() {
  const tab = activeTab();
  byId("st-left").textContent = statusLeft(tab);
  byId("st-right").innerHTML = statusRightHtml(tab);
}

export function printActive() {
  if (activeTab()) window.print();
}

function onActive(run) {
  return () => {
    const tab = activeTab();
    if (tab) run(tab);
  };
}

export function wireToolbar() {
  const on = (id, run) => byId(id).addEventListener("click", run);
  on("btn-side", () => toggleSidebar());
  on("btn-open", openDialog);
  on("btn-new", newFile);
  on("btn-edit", toggleEdit);
  on("btn-save", onActive((t) => save(t)));
  on("btn-saveAs", onActive((t) => saveAs(t)));
  on("btn-find", onActive((t) => showFind(t)));
  on("btn-print", printActive);
  on("btn-openApp", onActive((t) => callHost("lkOpenExternal", t.path).catch((e) => toastError(e))));
  on("btn-reveal", onActive((t) => callHost("lkReveal", t.path).catch((e) => toastError(e))));
  on("btn-types", toggleTypes);
  on("btn-theme", toggleTheme);
}

