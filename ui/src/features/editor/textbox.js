// The text box of the editor; its answers are listed in codemirror.js.
// While CodeMirror's script is not in yet, a plain text area stands in with
// the same answers; once it arrives, the text, the saved text, the selection
// and the focus move over to CodeMirror, so nothing typed meanwhile is lost.
import { codeMirrorNow, loadCodeMirror } from "./loader.js";
import { editorForm as lf } from "../../core/endings.js";

export function createTextBox(parent, options) {
  const cm = codeMirrorNow();
  return cm ? cm.createTextBox(parent, options) : standIn(parent, options);
}

function standIn(parent, { text, saved, onChange, label = "Text" }) {
  const area = document.createElement("textarea");
  area.className = "standin";
  area.setAttribute("aria-label", label);
  area.spellcheck = false;
  area.setAttribute("autocorrect", "off");
  area.setAttribute("autocapitalize", "off");
  area.value = lf(text);
  parent.append(area);
  let savedText = lf(saved);
  let inner = null;
  let gone = false;

  const box = {
    get dom() {
      return inner ? inner.dom : area;
    },
    get content() {
      return inner ? inner.content : area;
    },
    text: () => (inner ? inner.text() : area.value),
    lines: () => (inner ? inner.lines() : area.value.split("\n").length),
    dirty: () => (inner ? inner.dirty() : area.value !== savedText),
    setText(s) {
      if (inner) return inner.setText(s);
      savedText = lf(s);
      area.value = savedText;
    },
    replace(s) {
      if (inner) return inner.replace(s);
      area.value = lf(s);
      onChange(box);
    },
    markSaved(s) {
      if (inner) return inner.markSaved(s);
      savedText = lf(s);
    },
    selection: () => (inner ? inner.selection() : [area.selectionStart, area.selectionEnd]),
    select(a, b) {
      if (inner) return inner.select(a, b);
      area.focus();
      area.setSelectionRange(a, b);
    },
    focus: () => (inner ? inner.focus() : area.focus()),
    destroy() {
      gone = true;
      if (inner) inner.destroy();
    },
  };
  area.addEventListener("input", () => onChange(box));

  // A failed load keeps the text area: a plain editor that still saves.
  loadCodeMirror().then(
    (cm) => {
      if (gone) return;
      const focused = document.activeElement === area;
      const next = cm.createTextBox(null, {
        text: area.value,
        saved: savedText,
        selection: [area.selectionStart, area.selectionEnd],
        label,
        onChange: () => onChange(box),
      });
      area.replaceWith(next.dom);
      inner = next;
      if (focused) inner.focus();
    },
    () => {},
  );
  return box;
}
