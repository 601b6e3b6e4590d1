// The editor's rules: unsaved state, saves racing typing, conflict text,
// new-file naming and recovered text.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  isDirty,
  afterSave,
  conflictQuestion,
  newFilePath,
  newFileContent,
  recoveredPatch,
  indentEdit,
  indentChange,
} from "../../ui/src/core/editing.js";

test("dirty after an edit, clean again after undoing back to the saved text", () => {
  const rows = [
    [null, "a", false],
    ["a", "a", false],
    ["ab", "a", true],
    ["", "", false],
    ["", undefined, false],
    ["x", undefined, true],
    ["a\r\n", "a\n", true],
  ];
  for (const [text, content, want] of rows) assert.equal(isDirty(text, content), want, JSON.stringify([text, content]));
});

test("text typed while a save waits stays unsaved", () => {
  assert.deepEqual(afterSave("abc", "abc"), { content: "abc", editorText: "abc", dirty: false });
  assert.deepEqual(afterSave("abc", "abcd"), { content: "abc", editorText: "abcd", dirty: true });
  assert.deepEqual(afterSave("abc", null), { content: "abc", editorText: "abc", dirty: false });
});

test("the conflict question's exact text", () => {
  assert.equal(
    conflictQuestion("plan.md"),
    '"plan.md" changed on disk since you opened it.\n\nOverwrite it with your version? The disk version is copied to the backup folder first.',
  );
});

test("new-file names and their first heading", () => {
  const rows = [
    ["/d/notes", "/d/notes.md", "# notes\n\n"],
    ["/d/notes.markdown2", "/d/notes.markdown2.md", "# notes.markdown2\n\n"],
    ["/d/report.txt", "/d/report.txt", "# report\n\n"],
    ["/d/a.b/Untitled.md", "/d/a.b/Untitled.md", "# Untitled\n\n"],
    ["/d/v1.", "/d/v1..md", "# v1.\n\n"],
  ];
  for (const [chosen, path, content] of rows) {
    assert.equal(newFilePath(chosen), path);
    assert.equal(newFileContent(path), content);
  }
});

test("recovered text opens dirty only when it differs from the disk", () => {
  assert.deepEqual(recoveredPatch({ editable: true, content: "a", recovered: "ab" }), { editorText: "ab", dirty: true });
  assert.deepEqual(recoveredPatch({ editable: true, recovered: "" , content: "x"}), { editorText: "", dirty: true });
  assert.equal(recoveredPatch({ editable: true, content: "a", recovered: "a" }), null);
  assert.equal(recoveredPatch({ editable: true, content: "a" }), null);
  assert.equal(recoveredPatch({ editable: false, content: "a", recovered: "b" }), null);
});

test("recovered text keeps the stamp of the file it was edited from", () => {
  const info = { editable: true, content: "theirs", mod: "200.0:6", recovered: "mine" };
  assert.deepEqual(recoveredPatch({ ...info, recoveredMod: "100.0:4" }), { editorText: "mine", dirty: true, mod: "100.0:4" });
  // a record from before stamps were kept: the disk's stamp stands
  assert.deepEqual(recoveredPatch(info), { editorText: "mine", dirty: true });
  assert.deepEqual(recoveredPatch({ ...info, recoveredMod: "" }), { editorText: "mine", dirty: true });
});

test("Tab replaces the selection with two spaces", () => {
  assert.deepEqual(indentEdit("abcd", 1, 3), { value: "a  d", caret: 3 });
  assert.deepEqual(indentEdit("", 0, 0), { value: "  ", caret: 2 });
  // a selection made backwards is the same range
  assert.deepEqual(indentChange(3, 1), { from: 1, to: 3, insert: "  ", caret: 3 });
  assert.deepEqual(indentEdit("abcd", 3, 1), { value: "a  d", caret: 3 });
});
