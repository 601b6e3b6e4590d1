// What a document record becomes when the disk version comes back: after a
// reload, after a save, and which changes need the view built again.
import { ownFields } from "./store.js";

// Fields the page owns; the host's answer never overwrites them.
export const PAGE_FIELDS = Object.freeze(["id", "mode", "dirty", "editorText", "scroll", "keepMine", "langName"]);

// The patch a reload applies: the host's fields, the page's own kept (the
// scroll position, the mode, unsaved text); a clean document drops its
// editor text so it shows what is on disk.
export function reloadPatch(doc, info) {
  const patch = ownFields(info);
  for (const key of PAGE_FIELDS) delete patch[key];
  if (!doc.dirty) patch.editorText = null;
  patch.changedOnDisk = false;
  return patch;
}

const SAVED_FILE_FIELDS = ["mod", "size", "html"];
export const SAVED_AS_FIELDS = Object.freeze(["path", "name", "dir", "kind", "url", "editable"]);

// The patch a successful save applies; file is the host's answer about the
// written file (a "save as" also takes its new name and place).
export function savedPatch(text, file, savedAs = false) {
  const patch = { content: text, editorText: text, dirty: false, changedOnDisk: false };
  if (file && typeof file === "object") {
    for (const key of savedAs ? [...SAVED_AS_FIELDS, ...SAVED_FILE_FIELDS] : SAVED_FILE_FIELDS) {
      if (key === "html" ? !!file.html : file[key] !== undefined) patch[key] = file[key];
    }
  }
  return patch;
}

// Fields the view of a document is built from.
const VIEW_SOURCE = new Set(["mode", "kind", "path", "name", "url", "content", "html", "text", "editorText", "notice"]);

// Whether a change needs the pane built anew: a mode switch always; in the
// view, a change of what the view shows.
export function needsRender(doc, keys) {
  if (keys.includes("mode")) return true;
  return doc.mode === "view" && keys.some((k) => VIEW_SOURCE.has(k));
}
