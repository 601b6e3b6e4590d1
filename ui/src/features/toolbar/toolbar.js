// The toolbar, the crumbs and the status line.
import { byId } from "../../ui/dom.js";
import { callHost } from "../../ui/host.js";
import { toastError } from "../../ui/toast.js";
import { roving } from "../../ui/roving.js";
import { statusLeft, statusRightHtml, crumbsHtml, toolbarShown } from "../../core/status.js";

export function installToolbar({ store, commands }) {
  const keys = roving(byId("bar"), "button");

  function updateToolbar() {
    const doc = store.active();
    for (const [id, shown] of Object.entries(toolbarShown(doc))) {
      byId(id).classList.toggle("hidden", !shown);
    }
    const edit = byId("btn-edit");
    const editing = !!doc && doc.mode === "edit";
    edit.textContent = editing ? "Done" : "Edit";
    edit.title = editing ? "Back to the document (Esc)" : "Edit (Ctrl+E)";
    keys.refresh();
  }

  function updateCrumbs() {
    const doc = store.active();
    const el = byId("crumbs");
    el.innerHTML = crumbsHtml(doc);
    el.title = doc ? doc.path : "";
  }

  function updateStatus() {
    const doc = store.active();
    byId("st-left").textContent = statusLeft(doc);
    byId("st-right").innerHTML = statusRightHtml(doc);
  }

  const updateAll = () => {
    updateToolbar();
    updateCrumbs();
    updateStatus();
  };
  store.on("activated", updateAll);
  store.on("changed", ({ doc }) => {
    if (doc.id === store.activeId) updateAll();
  });

  const onActive = (hostFunction) => () => {
    const doc = store.active();
    if (doc) callHost(hostFunction, doc.path).catch((e) => toastError(e));
  };
  commands.register("print", () => {
    const doc = store.active();
    if (!doc) return;
    // a view may need a moment to get its printed form ready
    const ready = commands.run("prepare-print");
    if (!ready) {
      window.print();
      return;
    }
    Promise.resolve(ready)
      .catch(() => undefined)
      .then(() => {
        if (store.activeId === doc.id) window.print();
      });
  });
  commands.register("open-external", onActive("lkOpenExternal"));
  commands.register("reveal", onActive("lkReveal"));

  const on = (id, name) => byId(id).addEventListener("click", () => commands.run(name));
  on("btn-side", "toggle-sidebar");
  on("btn-open", "open-dialog");
  on("btn-new", "new-file");
  on("btn-edit", "toggle-edit");
  on("btn-save", "save");
  on("btn-saveAs", "save-as");
  on("btn-find", "find");
  on("btn-print", "print");
  on("btn-openApp", "open-external");
  on("btn-reveal", "reveal");
  on("btn-types", "toggle-types");
  on("btn-theme", "toggle-theme");
  return { updateToolbar };
}
