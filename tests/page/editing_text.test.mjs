// The editor's unsaved test on CodeMirror documents, with the library's own
// undo: what typing, undoing, saving and typing during a save leave behind.
import { test } from "node:test";
import assert from "node:assert/strict";
// the page's own copies of the library, as the module under test loads them
import { EditorState } from "../../ui/node_modules/@codemirror/state/dist/index.js";
import { history, undo, redo, isolateHistory } from "../../ui/node_modules/@codemirror/commands/dist/index.js";
import { createSavedText, toDoc } from "../../ui/src/features/editor/savedtext.js";

// An editor state without a view, driven as typing drives it.
function editor(text) {
  let state = EditorState.create({ doc: toDoc(text), extensions: [history()] });
  const target = {
    get state() {
      return state;
    },
    dispatch: (tr) => {
      state = tr.state;
    },
  };
  return {
    get doc() {
      return state.doc;
    },
    type(at, insert, to = at) {
      // one undo step each, as keys typed apart are
      const tr = state.update({ changes: { from: at, to, insert }, userEvent: "input.type", annotations: isolateHistory.of("full") });
      target.dispatch(tr);
    },
    undo: () => undo(target),
    redo: () => redo(target),
  };
}

test("unsaved after typing and after undoing past the saved text; saved again when undone back to it", () => {
  const big = "# Title\n\n" + "a line of text\n".repeat(20000);
  const saved = createSavedText(big);
  const ed = editor(big);
  assert.equal(saved.dirty(ed.doc), false);
  ed.type(2, "x");
  assert.equal(saved.dirty(ed.doc), true);
  ed.undo();
  assert.equal(saved.dirty(ed.doc), false, "undone back to the saved text");
  ed.redo();
  assert.equal(saved.dirty(ed.doc), true);
  // the same length and line count, one letter different
  ed.undo();
  ed.type(2, "Z", 3);
  assert.equal(ed.doc.length, big.length);
  assert.equal(saved.dirty(ed.doc), true);
});

test("a save marks the text sent; typing during the save stays unsaved", () => {
  const saved = createSavedText("one\n");
  const ed = editor("one\n");
  ed.type(4, "two");
  const sent = saved.textOf(ed.doc);
  assert.equal(sent, "one\ntwo");
  ed.type(7, "!"); // typed while the save waits for the host
  saved.mark(sent);
  assert.equal(saved.dirty(ed.doc), true);
  ed.undo();
  assert.equal(saved.dirty(ed.doc), false, "back to what was saved");
  ed.undo();
  assert.equal(saved.dirty(ed.doc), true, "back past what was saved");
});

test("line breaks of every kind split lines; text handed out is joined with line feeds", () => {
  const cases = [
    ["a\r\nb\rc\nd", 4, "a\nb\nc\nd"],
    ["", 1, ""],
    ["end\n", 2, "end\n"],
  ];
  for (const [text, lines, joined] of cases) {
    const saved = createSavedText(text);
    const doc = toDoc(text);
    assert.equal(doc.lines, lines, JSON.stringify(text));
    assert.equal(saved.textOf(doc), joined);
    assert.equal(saved.dirty(doc), false, "a text is clean against itself: " + JSON.stringify(text));
  }
});
