// The editor's rules, free of elements and host calls: when a document has
// unsaved changes, what a save's answer leaves behind, the conflict
// question, new-file naming and text recovered after a crash.
import { base } from "./paths.js";

// Unsaved exactly when the edited text differs from the last loaded or saved text.
export function isDirty(editorText, content) {
  return editorText !== null && editorText !== undefined && editorText !== (content ?? "");
}

// After a save of sent, with now in the editor when the answer arrives:
// typing that went on during the save stays unsaved.
export function afterSave(sent, now) {
  const current = now === null || now === undefined ? sent : now;
  return { content: sent, editorText: current, dirty: current !== sent };
}

export function conflictQuestion(name) {
  return (
    '"' + name + '" changed on disk since you opened it.\n\n' +
    "Overwrite it with your version? The disk version is copied to the backup folder first."
  );
}

// A chosen name without an extension of one to six letters or digits gets ".md".
export function newFilePath(chosen) {
  const path = String(chosen);
  return /\.[A-Za-z0-9]{1,6}$/.test(base(path)) ? path : path + ".md";
}

export function newFileContent(path) {
  const title = base(path).replace(/\.[^.]*$/, "");
  return "# " + title + "\n\n";
}

// The fields a freshly opened document takes from text recovered after a
// crash; null when there is nothing to bring back. The text keeps the stamp
// of the file it was edited from, so a change made since meets the same
// conflict question as any save.
export function recoveredPatch(info) {
  if (!info || typeof info.recovered !== "string" || !info.editable) return null;
  if (info.recovered === (info.content ?? "")) return null;
  const patch = { editorText: info.recovered, dirty: true };
  if (typeof info.recoveredMod === "string" && info.recoveredMod !== "") patch.mod = info.recoveredMod;
  return patch;
}

// Tab and Shift+Tab in the editor: two spaces replace the selection.
export function indentChange(start, end) {
  const from = Math.min(start, end);
  return { from, to: Math.max(start, end), insert: "  ", caret: from + 2 };
}

export function indentEdit(value, start, end) {
  const c = indentChange(start, end);
  return { value: value.slice(0, c.from) + c.insert + value.slice(c.to), caret: c.caret };
}
