// Texts of the status line and the crumbs for a tab record.
import { esc, fmtSize, fmtTime } from "./format.js";

const SEP = "  \u00b7  ";

// The editor counts its own lines (editLines): splitting a large text per
// keystroke would cost what typing must not.
export function lineCount(tab) {
  if (tab.mode === "edit" && Number.isInteger(tab.editLines)) return tab.editLines;
  const text = tab.editorText ?? tab.content ?? "";
  return String(text).split("\n").length;
}

export function statusLeft(tab) {
  if (!tab) return "";
  const what = tab.langName || String(tab.kind ?? "").toUpperCase();
  return [what, fmtSize(tab.size), "modified " + fmtTime(tab.mod), tab.path].join(SEP);
}

export function statusRightHtml(tab) {
  if (!tab) return "";
  if (tab.mode === "edit") {
    const word = tab.dirty ? '<span class="warn">Unsaved changes</span>' : '<span class="ok">Saved</span>';
    return word + SEP + "editing, " + lineCount(tab) + " lines";
  }
  return tab.dirty ? '<span class="warn">Unsaved changes (Ctrl+S)</span>' : "";
}

export function crumbsHtml(tab) {
  if (!tab) return "";
  let html = esc(tab.dir) + " \u25b8 <b>" + esc(tab.name) + "</b>";
  if (tab.dirty) html += ' <span class="dirty">\u25cf unsaved</span>';
  return html;
}

// Which document buttons the toolbar shows for the active tab (or none).
export function toolbarShown(tab) {
  const editable = !!(tab && tab.editable);
  return {
    "btn-edit": editable,
    "btn-save": editable,
    "btn-saveAs": editable,
    "btn-find": !!tab,
    "btn-print": !!tab && !["other", "audio", "video"].includes(tab.kind),
    "btn-openApp": !!tab,
    "btn-reveal": !!tab,
  };
}
