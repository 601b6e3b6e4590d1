// Editing, saving and watching documents for changes on disk, and keeping
// unsaved text with the host against crashes. Every answer is applied by
// document id: a document closed while its call was out is left closed.
import { h, button } from "../../ui/dom.js";
import { callHost, callQuietly, errText } from "../../ui/host.js";
import { toast, toastError } from "../../ui/toast.js";
import { confirmed } from "../../ui/ask.js";
import { base, dirOf, joinPath } from "../../core/paths.js";
import { reloadPatch, savedPatch } from "../../core/reload.js";
import { createLatest } from "../../core/latest.js";
import { debounce } from "../../core/format.js";
import {
  isDirty,
  afterSave,
  conflictQuestion,
  newFilePath,
  newFileContent,
  recoveredPatch,
} from "../../core/editing.js";
import { withEndingsOf } from "../../core/endings.js";
import { createTextBox } from "./textbox.js";

const PREVIEW_DELAY = 350;
const KEEP_DELAY = 2000;
const SYNC_DELAY = 150;
const EDITABLE_KINDS = ["md", "text", "html"];

export function installEditor({ store, settings, commands, views }) {
  const reloads = createLatest();
  const previews = createLatest();
  const bars = new Map(); // id -> the changed-on-disk bar
  const keepers = new Map(); // id -> debounced hand-over of unsaved text

  const boxes = new Map(); // id -> the text box of its editor

  // The store's editorText follows the text box a moment after typing
  // stops, not per keystroke: joining a large text is the cost that grows
  // with its size. Whatever reads it at once (save, reload, leaving the
  // editor, printing) brings it up to date first.
  function flushText(id) {
    const box = boxes.get(id);
    if (box) box.flush();
  }

  // The editor: the text box, and for Markdown the live preview beside it.
  function editorView(doc, body) {
    const id = doc.id;
    const md = doc.kind === "md";
    const wrap = h("div", md ? "editor" : "editor single");
    let previewEl = null;
    let docEl = null;
    let alive = true;
    const render = (keepScroll) => {
      if (!docEl) return;
      const latest = previews.begin(id);
      const top = previewEl.scrollTop;
      const now = store.get(id);
      callHost("lkRender", box.text(), now ? now.path : doc.path).then(
        (html) => {
          if (!alive || !latest()) return;
          docEl.innerHTML = typeof html === "string" ? html : "";
          if (keepScroll) previewEl.scrollTop = top;
        },
        () => {
          // a failed render leaves the preview as it was
        },
      );
    };
    const schedulePreview = debounce(() => render(true), PREVIEW_DELAY);
    const syncLater = debounce(() => sync(), SYNC_DELAY);
    const box = createTextBox(wrap, {
      label: "Text of " + doc.name,
      text: doc.editorText ?? doc.content ?? "",
      saved: doc.content ?? "",
      onChange: () => {
        if (!store.get(id)) return;
        store.update(id, { dirty: box.dirty(), editLines: box.lines() });
        syncLater();
        if (md) schedulePreview();
      },
    });
    function sync() {
      syncLater.cancel();
      const now = store.get(id);
      if (alive && now && now.mode === "edit") store.update(id, { editorText: box.text(), dirty: box.dirty() });
    }
    // the box's own answers stay live (a stand-in's element changes once CodeMirror is in)
    const entry = Object.assign(Object.create(box), { flush: sync });
    boxes.set(id, entry);
    store.update(id, { editLines: box.lines() }, { quiet: true });
    if (md) {
      previewEl = h("div", "preview");
      docEl = h("article", "doc");
      previewEl.append(docEl);
      wrap.append(previewEl);
      if (doc.dirty) render(false);
      else docEl.innerHTML = doc.html || "";
    }
    // A save, a reload or "Reload and lose my edits" brings a new saved
    // text; a clean document shows it.
    const off = store.on("changed", ({ doc: now, keys }) => {
      if (now.id !== id || now.mode !== "edit") return;
      if (keys.includes("content") || keys.includes("editorText")) {
        const shown = now.editorText ?? now.content ?? "";
        if (!now.dirty && shown !== box.text()) {
          box.setText(now.content ?? "");
          store.update(id, { editLines: box.lines(), editorText: box.text() });
        } else if (keys.includes("content")) {
          box.markSaved(now.content ?? "");
        }
      }
      if (docEl && keys.includes("html") && !now.dirty) {
        const top = previewEl.scrollTop;
        docEl.innerHTML = now.html || "";
        previewEl.scrollTop = top;
      }
    });
    body.append(wrap);
    requestAnimationFrame(() => {
      if (alive) box.focus();
    });
    return {
      destroy() {
        syncLater.flush();
        alive = false;
        schedulePreview.cancel();
        syncLater.cancel();
        previews.drop(id);
        if (boxes.get(id) === entry) boxes.delete(id);
        off();
        box.destroy();
      },
      focusTarget: () => box.content,
      editText: () => entry,
    };
  }
  for (const kind of EDITABLE_KINDS) views.register(kind, "edit", editorView);
  views.register("*", "edit", editorView);

  // Unsaved text goes to the host 2 s after typing stops (and at once as the
  // program ends, through handOver), and is forgotten
  // once the document is clean again or closed without saving.
  function keeperFor(id) {
    let k = keepers.get(id);
    if (!k) {
      k = debounce(() => {
        const doc = store.get(id);
        if (doc && doc.dirty && doc.editorText !== null) {
          callQuietly("lkRecovery", doc.path, doc.editorText, doc.mod ?? "");
        }
      }, KEEP_DELAY);
      keepers.set(id, k);
    }
    return k;
  }
  function forget(id, path) {
    const k = keepers.get(id);
    if (k) k.cancel();
    keepers.delete(id);
    callQuietly("lkRecovery", path, null, "");
  }
  store.on("changed", ({ doc, keys }) => {
    if (keys.includes("editorText") || keys.includes("dirty")) {
      if (doc.dirty) keeperFor(doc.id)();
      else if (keys.includes("dirty")) forget(doc.id, doc.path);
    }
  });
  store.on("opened", ({ doc }) => {
    const patch = recoveredPatch(doc);
    if (!patch) return;
    store.update(doc.id, { ...patch, recovered: undefined, recoveredMod: undefined });
    toast("Recovered unsaved changes of " + doc.name);
  });

  const hideChanged = (id) => {
    const bar = bars.get(id);
    if (bar) bar.remove();
    bars.delete(id);
    if (store.get(id)) store.update(id, { changedOnDisk: false });
  };
  store.on("closed", ({ doc }) => {
    const bar = bars.get(doc.id);
    if (bar) bar.remove();
    bars.delete(doc.id);
    // a dirty document is closed only with "Close without saving"
    if (doc.dirty) forget(doc.id, doc.path);
  });

  function showChanged(doc) {
    const pane = document.querySelector('#content .pane[data-id="' + doc.id + '"]');
    if (!pane || bars.has(doc.id)) return;
    const bar = h("div", "changed", "This file changed on disk while you were editing it. ");
    bar.append(
      button("Reload and lose my edits", null, async () => {
        const now = store.get(doc.id);
        if (!now) return;
        store.update(doc.id, { dirty: false, editorText: null });
        hideChanged(doc.id);
        await reload(store.get(doc.id));
      }),
      button("Keep my version", null, () => {
        if (store.get(doc.id)) store.update(doc.id, { keepMine: true });
        hideChanged(doc.id);
      }),
    );
    pane.prepend(bar);
    bars.set(doc.id, bar);
    store.update(doc.id, { changedOnDisk: true });
  }

  // text is the editor's, written the file as it now stands on disk (with
  // the file's own line breaks), which the next save takes them from.
  function applySaved(id, text, file, savedAs, written) {
    hideChanged(id);
    flushText(id);
    const now = store.get(id);
    const patch = { ...savedPatch(text, file, savedAs), ...afterSave(text, now ? now.editorText : text), content: written };
    return store.update(id, patch);
  }

  async function save(doc, force) {
    if (!doc || !doc.editable) return;
    if (!force) {
      flushText(doc.id);
      doc = store.get(doc.id);
    }
    const text = doc.editorText ?? doc.content ?? "";
    if (!doc.dirty && !force) {
      toast("No changes to save");
      return;
    }
    const written = withEndingsOf(doc.content, text);
    let result;
    try {
      result = await callHost("lkSave", doc.path, written, doc.mod ?? "", !!force);
    } catch (e) {
      toast("Save failed: " + errText(e), true);
      return;
    }
    if (result && result.conflict) {
      const overwrite = await confirmed(conflictQuestion(doc.name), "Overwrite", "Cancel");
      const now = store.get(doc.id);
      if (overwrite && now) await save({ ...now, editorText: text }, true);
      return;
    }
    if (!store.get(doc.id)) return;
    const saved = applySaved(doc.id, text, result && result.file, false, written);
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
    flushText(doc.id);
    const now = store.get(doc.id);
    if (!now) return;
    const text = now.editorText ?? now.content ?? "";
    const written = withEndingsOf(now.content, text);
    let result;
    try {
      result = await callHost("lkSave", chosen, written, "", true);
    } catch (e) {
      toast("Save failed: " + errText(e), true);
      return;
    }
    if (!store.get(doc.id)) return;
    const file = (result && result.file) || {};
    if (now.dirty) forget(doc.id, now.path);
    const saved = applySaved(doc.id, text, file, true, written);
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
    const path = newFilePath(chosen);
    try {
      await callHost("lkSave", path, newFileContent(path), "", true);
    } catch (e) {
      toast("Could not create: " + errText(e), true);
      return;
    }
    commands.run("refresh-dir", dirOf(path));
    await commands.run("open-path", path, { edit: true });
  }

  // Answers true when the disk version is shown.
  async function reload(doc) {
    if (!doc) return false;
    const latest = reloads.begin(doc.id);
    let info;
    try {
      info = await callHost("lkLoad", doc.path);
      if (!info || typeof info !== "object") throw new Error("the host answered no document");
    } catch (e) {
      if (latest() && store.get(doc.id)) toast("Reload failed: " + errText(e), true);
      return false;
    }
    if (!latest() || !store.get(doc.id)) return false;
    flushText(doc.id);
    const now = store.get(doc.id);
    hideChanged(doc.id);
    // the view is built anew at the position it had
    const body = document.querySelector('#content .pane[data-id="' + doc.id + '"] .body');
    const top = body ? body.scrollTop : 0;
    if (now.mode === "view") store.update(doc.id, { scroll: top }, { quiet: true });
    const patch = reloadPatch(now, info);
    delete patch.recovered;
    delete patch.recoveredMod;
    if (!now.dirty) patch.editorText = now.mode === "edit" ? (patch.content ?? "") : null;
    store.update(doc.id, patch);
    if (now.mode === "view") {
      requestAnimationFrame(() => {
        const fresh = document.querySelector('#content .pane[data-id="' + doc.id + '"] .body');
        if (fresh && store.get(doc.id)) fresh.scrollTop = top;
      });
    }
    return true;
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
      } else if (!bars.has(now.id) && !now.keepMine) {
        showChanged(now);
      }
    } finally {
      polling = false;
    }
  }

  function enterEdit(id) {
    const doc = store.get(id);
    if (!doc || !doc.editable || doc.mode === "edit") return;
    commands.run("close-find");
    store.update(id, { mode: "edit" });
  }
  function leaveEdit(id) {
    const doc = store.get(id);
    if (!doc || doc.mode !== "edit") return;
    commands.run("close-find");
    flushText(id);
    store.update(id, { mode: "view" });
    const pane = document.querySelector('#content .pane[data-id="' + id + '"] .body');
    if (pane) pane.focus({ preventScroll: true });
  }

  const onActive = (run) => (...args) => {
    const doc = store.active();
    return doc ? run(doc, ...args) : undefined;
  };
  commands.register("save", onActive((d) => save(d)));
  commands.register("save-as", onActive((d) => saveAs(d)));
  commands.register("new-file", newFile);
  commands.register("reload", onActive((d) => reload(d)));
  commands.register("toggle-edit", onActive((d) => (d.mode === "edit" ? leaveEdit(d.id) : enterEdit(d.id))));
  commands.register("enter-edit", (id) => enterEdit(id));
  commands.register("leave-edit", onActive((d) => leaveEdit(d.id)), {
    when: () => {
      const doc = store.active();
      return !!doc && doc.mode === "edit";
    },
  });
  // The active editor's text and selection for automation (tests and
  // benchmarks), so that none of them reaches into the text box's insides.
  const activeBox = () => {
    const doc = store.active();
    return doc && doc.mode === "edit" ? boxes.get(doc.id) || null : null;
  };
  const automation = {
    value: () => activeBox()?.text() ?? null,
    setValue: (s) => activeBox()?.replace(s),
    selection: () => activeBox()?.selection() ?? null,
    select: (a, b = a) => activeBox()?.select(a, b),
    focused: () => !!activeBox()?.content.contains(document.activeElement),
  };
  // What the host keeps as the program ends, taken at once: every dirty
  // document's text as its editor has it now, with the stamp of the file it
  // was edited from, and the clean documents, whose kept text is stale.
  function handOver() {
    const unsaved = [];
    const saved = [];
    for (const { id } of store.docs) {
      flushText(id);
      const doc = store.get(id);
      if (!doc || !doc.editable) continue;
      if (doc.dirty && typeof doc.editorText === "string") {
        unsaved.push({ path: doc.path, text: doc.editorText, mod: doc.mod ?? "" });
      } else {
        saved.push(doc.path);
      }
    }
    return { unsaved, saved };
  }
  return { pollChanges, automation, handOver };
}
