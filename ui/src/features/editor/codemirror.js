// The text box of the editor, on CodeMirror: it lays out only the lines in
// sight, so a keystroke in a megabyte costs what it costs in a kilobyte. The
// rest of the page never reaches into CodeMirror; it uses what this answers.
// This file is the entry of its own script (editor.js, the global
// lkCodeMirror), which the page reads when the first editor opens (see
// loader.js); textbox.js stands in until it is in.
//   text()            the whole text (joins the document: not per keystroke)
//   lines()           the line count, without joining
//   dirty()           whether the text differs from the saved one, undo
//                     back to it included; cheap unless the lengths agree
//   setText(s)        the text anew, saved, with no undo history
//   replace(s)        the whole text replaced as by typing (undoable)
//   markSaved(s)      s is now the saved text
//   selection()       [start, end] of the main selection
//   select(a, b)      selects, focuses and brings the line to the middle
//   focus(), dom, destroy()
import { EditorState, EditorSelection } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { indentChange } from "../../core/editing.js";
import { createSavedText, toDoc } from "./savedtext.js";

// onChange runs after each change of the text, with the box. Without a
// parent, the caller places box.dom; selection ([start, end]) is where the
// selection starts out; label is the name a screen reader gives the box.
export function createTextBox(parent, { text, saved, onChange, selection, label = "Text" }) {
  const savedText = createSavedText(saved);

  // Tab and Shift+Tab replace the selection with two spaces, as before.
  const indent = (view) => {
    const { from, to } = view.state.selection.main;
    const c = indentChange(from, to);
    view.dispatch({
      changes: { from: c.from, to: c.to, insert: c.insert },
      selection: EditorSelection.cursor(c.caret),
      userEvent: "input",
      scrollIntoView: true,
    });
    return true;
  };

  const state = (doc, range) =>
    EditorState.create({
      doc,
      selection: range,
      extensions: [
        history(),
        EditorView.lineWrapping,
        EditorState.tabSize.of(2),
        EditorView.contentAttributes.of({ spellcheck: "false", autocorrect: "off", autocapitalize: "off", "aria-label": label }),
        keymap.of([{ key: "Tab", run: indent, shift: indent }, ...historyKeymap, ...defaultKeymap]),
        EditorView.updateListener.of((u) => {
          if (u.docChanged) onChange(box);
        }),
      ],
    });

  const first = toDoc(text);
  const within = (n) => Math.min(Math.max(0, Number(n) || 0), first.length);
  const range = selection ? EditorSelection.single(within(selection[0]), within(selection[1])) : undefined;
  const view = new EditorView({ parent: parent || undefined, state: state(first, range) });

  const box = {
    dom: view.dom,
    content: view.contentDOM,
    text: () => savedText.textOf(view.state.doc),
    lines: () => view.state.doc.lines,
    dirty: () => savedText.dirty(view.state.doc),
    setText(s) {
      view.setState(state(savedText.mark(s)));
    },
    replace(s) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: String(s) }, userEvent: "input" });
    },
    markSaved(s) {
      savedText.mark(s);
    },
    selection() {
      const { from, to } = view.state.selection.main;
      return [from, to];
    },
    select(a, b) {
      view.focus();
      view.dispatch({
        selection: EditorSelection.range(a, b),
        effects: EditorView.scrollIntoView(a, { y: "center" }),
      });
    },
    focus: () => view.focus(),
    destroy: () => view.destroy(),
  };
  return box;
}
