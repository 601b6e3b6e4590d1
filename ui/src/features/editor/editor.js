// Editing, saving and watching documents for changes on disk. The editor
// itself is still to come: edit mode is not entered yet, so no document has
// unsaved changes; saving, new files and reloading already talk to the host.
// Every answer is applied by document id: a document closed while its call
// was out is left closed.
import { callHost, errText } from "../../ui/host.js";
import { toast, toastError } from "../../ui/toast.js";
import { confirmed } from "../../ui/ask.js";
import { base, dirOf, joinPath } from "../../core/paths.js";
import { reloadPatch, savedPatch } from "../../core/reload.js";
import { createLatest } from "../../core/latest.js";

// Until the editor exists, a document in edit mode shows its text.
function editView(doc, body) {
  const pre = document.createElement("pre");
  pre.className = "plain";
  pre.textContent = doc.editorText ?? doc.content ?? "";
  body.append(pre);
  return { destroy() {} };
}

export function installEditor({ store, settings, commands, views }) {
  views.register("*", "edit", editView);
  const reloads = createLatest();
  const bars = new Map(); // id -> the changed-on-disk bar (comes with the editor)

  const hideChanged = (id) => {
    const bar = bars.get(id);
    if (bar) bar.remove();
    bars.delete(id);
  };
  store.on("closed", ({ doc }) => hideChanged(doc.id));

  function applySaved(id, text, file, savedAs) {
    hideChanged(id);
    return store.update(id, savedPatch(text, file, savedAs));
  }

  async function save(doc, force) {
    if (!doc || !doc.editable) return;
    const text = doc.editorText ?? doc.content ?? "";
    if (!doc.dirty && !force) {
      toast("No changes to save");
      return;
    }
    let result;
    try {
      result = await callHost("lkSave", doc.path, text, doc.mod ?? "", !!force);
    } catch (e) {
      toast("Save failed: " + errText(e), true);
      return;
    }
    if (result && result.conflict) {
      const overwrite = await confirmed(
        '"' + doc.name + '" changed on disk since you opened it.\n\nOverwrite it with your version? The disk version is copied to the backup folder first.',
        "Overwrite",
        "Cancel",
      );
      const now = store.get(doc.id);
      if (overwrite && now) await save(now, true);
      return;
    }
    const saved = applySaved(doc.id, text, result && result.file, false);
    toast("Saved " + (saved ? saved.name : doc.name));
  }

  async function saveAs(doc) {
    if (!doc || !doc.editable) return;
    let chosen;
    try {
      chosen = await callHost("lkSaveAsDialog", doc.path);
    } catch (e) {
      toastError(e);
      return;
    }
    if (!chosen) return;
    const now = store.get(doc.id);
    if (!now) return;
    const text = now.editorText ?? now.content ?? "";
    let result;
    try {
      result = await callHost("lkSave", chosen, text, "", true);
    } catch (e) {
      toast("Save failed: " + errText(e), true);
      return;
    }
    const file = (result && result.file) || {};
    const saved = applySaved(doc.id, text, file, true);
    commands.run("refresh-dir", saved ? saved.dir : dirOf(chosen));
    toast("Saved as " + (saved ? saved.name : base(chosen)));
  }

  async function newFile() {
    const active = store.active();
    const folder = settings.state.folder || (active ? active.dir : "");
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
    commands.run("refresh-dir", dirOf(path));
    await commands.run("open-path", path, { edit: true });
  }

  // Answers true when the disk version is shown.
  async function reload(doc) {
    const latest = reloads.begin(doc.id);
    let info;
    try {
      info = await callHost("lkLoad", doc.path);
      if (!info || typeof info !== "object") throw new Error("the host answered no document");
    } catch (e) {
      if (latest() && store.get(doc.id)) toast("Reload failed: " + errText(e), true);
      return false;
    }
    const now = store.get(doc.id);
    if (!latest() || !now) return false;
    hideChanged(doc.id);
    store.update(doc.id, reloadPatch(now, info));
    return true;
  }

  function showChanged(_doc) {
    // the changed bar comes with the editor
  }

  let polling = false;
  async function pollChanges() {
    const doc = store.active();
    if (polling || !doc || !doc.editable || document.hidden) return;
    polling = true;
    try {
      let mod;
      try {
        mod = await callHost("lkMod", doc.path);
      } catch {
        return;
      }
      const now = store.active();
      if (!mod || !now || now.id !== doc.id || mod === now.mod) return;
      if (!now.dirty) {
        if (await reload(now)) toast(now.name + " changed on disk, reloaded");
      } else if (!now.changedOnDisk && !now.keepMine) {
        showChanged(now);
      }
    } finally {
      polling = false;
    }
  }

  const onActive = (run) => (...args) => {
    const doc = store.active();
    return doc ? run(doc, ...args) : undefined;
  };
  commands.register("save", onActive((d) => save(d)));
  commands.register("save-as", onActive((d) => saveAs(d)));
  commands.register("new-file", newFile);
  commands.register("reload", onActive((d) => reload(d)));
  commands.register("toggle-edit", () => {});
  commands.register("enter-edit", (_id) => {});
  commands.register("leave-edit", () => {}, {
    when: () => {
      const doc = store.active();
      return !!doc && doc.mode === "edit";
    },
  });
  return { pollChanges };
}
