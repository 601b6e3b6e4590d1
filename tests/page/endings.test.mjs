import { test } from "node:test";
import assert from "node:assert/strict";
import { withEndingsOf, editorForm, majorBreak, untouchedLines } from "../../ui/src/core/endings.js";

const BOM = "\uFEFF";

test("a file's breaks and mark come back around the editor's text", () => {
  const cases = [
    // what, the file, the editor's text after the edit, what is written
    ["CRLF, one line changed", "one\r\ntwo\r\nthree\r\n", "one\ntwo!\nthree\n", "one\r\ntwo!\r\nthree\r\n"],
    ["CRLF with a mark", BOM + "one\r\ntwo\r\n", "one\ntwo\nadded\n", BOM + "one\r\ntwo\r\nadded\r\n"],
    ["the editor's text keeps no second mark", BOM + "a\r\n", BOM + "a\nb", BOM + "a\r\nb"],
    ["LF stays LF", "a\nb\n", "a\nB\nc", "a\nB\nc"],
    ["LF with a mark", BOM + "a\nb\n", "a\nb\n", BOM + "a\nb\n"],
    ["no mark is added", "a\r\n", "a\r\nb", "a\r\nb"],
    ["CR alone", "a\rb\r", "a\nb\nc\r", "a\rb\rc\r"],
    ["one line without a break: LF for new lines", "only", "only\nmore", "only\nmore"],
    ["an empty file", "", "new\n", "new\n"],
    ["every line removed", "a\r\nb\r\n", "", ""],
    // mixed: untouched lines keep theirs, new and changed lines take the majority
    ["mixed, majority CRLF", "a\r\nb\nc\r\nd\r\n", "a\nb\nC\nd\nnew\n", "a\r\nb\nC\r\nd\r\nnew\r\n"],
    ["mixed, majority LF", "a\nb\r\nc\nd\n", "x\na\nb\nc\nd\n", "x\na\nb\r\nc\nd\n"],
    ["mixed, a tie goes to the break met first", "a\nb\r\n", "a\nb\nc", "a\nb\r\nc"],
    ["mixed, two edits apart keep the lines between", "h\r\n1\n2\n3\r\n4\r\nt\r\n", "H\n1\n2\n3\n4\nT\n", "H\r\n1\n2\n3\r\n4\r\nT\r\n"],
    ["mixed, lines moved apart by an insertion", "a\nb\r\nc\r\nd\r\n", "a\nnew\nb\nc\nd\n", "a\nnew\r\nb\r\nc\r\nd\r\n"],
    ["mixed, a line that ended the file gains a break", "a\nb\r\nc\r\nlast", "a\nb\nc\nlast\nmore", "a\nb\r\nc\r\nlast\r\nmore"],
  ];
  for (const [what, file, edited, want] of cases) assert.equal(JSON.stringify(withEndingsOf(file, edited)), JSON.stringify(want), what);
});

test("an unedited text is written back byte for byte", () => {
  const files = ["a\r\nb\r\n", BOM + "a\r\nb", "a\nb\r\nc\rd\n\n\r\n", BOM + "x\n\r\n\r\n\ry", "", BOM];
  for (const file of files) assert.equal(JSON.stringify(withEndingsOf(file, editorForm(file))), JSON.stringify(file));
});

test("the editor's form has one kind of break and no mark", () => {
  assert.equal(editorForm(BOM + "a\r\nb\rc\n"), "a\nb\nc\n");
  assert.equal(editorForm(null), "");
  assert.equal(majorBreak(["\r\n", "\n", "\n", ""]), "\n");
  assert.equal(majorBreak([""]), "\n");
});

test("untouched lines are found around edits and repeated lines", () => {
  const cases = [
    // old lines, new lines, the old line each new one is a copy of
    [["a", "b", "c"], ["a", "x", "c"], [0, -1, 2]],
    [["", "a", "", "b", ""], ["", "a", "", "", "b", ""], [0, 1, 2, -1, 3, 4]],
    // a swap keeps one of the two: the first met
    [["a", "b"], ["b", "a"], [1, -1]],
    [["1", "x", "2", "x", "3"], ["0", "1", "x", "2", "y", "3", "4"], [-1, 0, 1, 2, -1, 4, -1]],
    [[], ["a"], [-1]],
  ];
  for (const [old, next, want] of cases) assert.deepEqual(untouchedLines(old, next), want, JSON.stringify([old, next]));
});
