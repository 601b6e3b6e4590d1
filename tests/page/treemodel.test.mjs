import { test } from "node:test";
import assert from "node:assert/strict";
import { createTreeModel, visibleRange, scrollToShow, treeKeyAction, typeAheadIndex } from "../../ui/src/core/treemodel.js";

const dir = (path) => ({ name: path.split("/").pop(), path, dir: true });
const file = (path) => ({ name: path.split("/").pop(), path, kind: "md" });
const shown = (m) => m.rows().map((r) => (r.entry ? `${"  ".repeat(r.level)}${r.entry.name} ${r.pos}/${r.setsize}` : `${"  ".repeat(r.level)}(${r.text})`));

// /d: A/ (x.md, B/ (y.md)), c.md, Empty/
function sample() {
  const m = createTreeModel();
  m.setEntries(null, [dir("/d/A"), dir("/d/Empty"), file("/d/c.md")], "none");
  m.setEntries("/d/A", [dir("/d/A/B"), file("/d/A/x.md")], "none");
  m.setEntries("/d/A/B", [file("/d/A/B/y.md")], "none");
  m.setEntries("/d/Empty", [], "No documents here");
  return m;
}

test("the rows in sight follow which listed folders are open", () => {
  const m = sample();
  assert.deepEqual(shown(m), ["A 1/3", "Empty 2/3", "c.md 3/3"]);
  m.setOpen("/d/A", true);
  m.setOpen("/d/Empty", true);
  assert.deepEqual(shown(m), ["A 1/3", "  B 1/2", "  x.md 2/2", "Empty 2/3", "  (No documents here)", "c.md 3/3"]);
  // an inner folder open under a closed one stays out of sight
  m.setOpen("/d/A/B", true);
  m.setOpen("/d/A", false);
  assert.deepEqual(shown(m), ["A 1/3", "Empty 2/3", "  (No documents here)", "c.md 3/3"]);
  m.setOpen("/d/A", true);
  assert.deepEqual(shown(m).slice(0, 4), ["A 1/3", "  B 1/2", "    y.md 1/1", "  x.md 2/2"]);
  // a folder not listed yet cannot open; opening an open one changes nothing
  assert.equal(m.setOpen("/d/Nope", true), false);
  assert.equal(m.setOpen("/d/A", true), false);
});

test("a folder listed again keeps its open state, its sub-folders start closed; errors show in place", () => {
  const m = sample();
  m.setOpen("/d/A", true);
  m.setOpen("/d/A/B", true);
  m.setEntries("/d/A", [dir("/d/A/B"), file("/d/A/z.md"), { name: "no path" }, null], "none");
  assert.deepEqual(shown(m).slice(0, 4), ["A 1/3", "  B 1/2", "  z.md 2/2", "Empty 2/3"]);
  assert.equal(m.isListed("/d/A/B"), false);
  m.setError("/d/A", "permission denied");
  assert.deepEqual(shown(m).slice(0, 3), ["A 1/3", "  (permission denied)", "Empty 2/3"]);
  m.setError(null, "no such folder");
  assert.deepEqual(shown(m), ["(no such folder)"]);
  m.reset();
  assert.deepEqual(shown(m), []);
});

test("a path's row is found whatever its spelling, and not when its folder is closed", () => {
  const m = sample();
  m.setOpen("/d/A", true);
  assert.equal(m.indexOf("/d/A/x.md"), 2);
  assert.equal(m.indexOf("/d/A/B/y.md"), -1);
  assert.equal(m.indexOf(undefined), -1);
  const w = createTreeModel();
  w.setEntries(null, [file("C:\\Docs\\Read Me.md")], "none");
  assert.equal(w.indexOf("c:/docs/read me.md"), 0);
});

test("a large root list is flattened once and sliced by the view", () => {
  const m = createTreeModel();
  const entries = Array.from({ length: 100000 }, (_, i) => file(`/big/f${i}.md`));
  m.setEntries(null, entries, "none");
  const rows = m.rows();
  assert.equal(rows.length, 100000);
  assert.equal(m.rows(), rows, "no new flattening while nothing changed");
  assert.deepEqual(rows[99999], { entry: entries[99999], level: 0, pos: 100000, setsize: 100000 });
  const cases = [
    // count, row height, scrollTop, height, spare -> first, last
    [100000, 24, 0, 240, 2, { first: 0, last: 12 }],
    [100000, 24, 24 * 50000, 240, 2, { first: 49998, last: 50012 }],
    [100000, 24, 24 * 99995, 240, 2, { first: 99993, last: 99999 }],
    [3, 24, 0, 600, 8, { first: 0, last: 2 }],
    [0, 24, 0, 600, 8, { first: 0, last: -1 }],
  ];
  for (const [count, rh, top, height, spare, want] of cases) assert.deepEqual(visibleRange(count, rh, top, height, spare), want, JSON.stringify([count, top]));
  // scrolling to show a row: to the nearest edge, nothing when in sight
  assert.equal(scrollToShow(5, 24, 0, 240), 0);
  assert.equal(scrollToShow(20, 24, 0, 240), 21 * 24 - 240);
  assert.equal(scrollToShow(2, 24, 240, 240), 48);
});

test("tree keys move the focus, fold folders and open documents", () => {
  const m = sample();
  m.setOpen("/d/A", true);
  m.setOpen("/d/Empty", true);
  // 0 A, 1 B, 2 x.md, 3 Empty, 4 (note), 5 c.md
  const rows = m.rows();
  const cases = [
    [0, "ArrowDown", { focus: 1 }],
    [3, "ArrowDown", { focus: 5 }], // the note row is passed over
    [5, "ArrowUp", { focus: 3 }],
    [0, "ArrowUp", null],
    [5, "ArrowDown", null],
    [2, "Home", { focus: 0 }],
    [0, "End", { focus: 5 }],
    [0, "ArrowRight", { focus: 1 }], // open: into its first child
    [1, "ArrowRight", { open: "/d/A/B" }], // closed: opens
    [2, "ArrowRight", null], // a file
    [3, "ArrowRight", null], // open, holding only its note
    [0, "ArrowLeft", { close: "/d/A" }],
    [2, "ArrowLeft", { focus: 0 }], // to the parent
    [1, "ArrowLeft", { focus: 0 }], // a closed folder: to its parent
    [5, "ArrowLeft", null], // top level, a file
    [2, "Enter", { activate: rows[2] }],
    [1, "Enter", { activate: rows[1] }],
    [4, "ArrowDown", { focus: 0 }], // from no row: the first
    [9, "End", { focus: 5 }],
    [0, "x", null],
  ];
  for (const [at, key, want] of cases) assert.deepEqual(treeKeyAction(rows, at, key), want, `${at} ${key}`);
});

test("type-ahead finds the next row by its first letters, wrapping round", () => {
  const names = ["alpha", "Beta", "bravo", "charlie", "beta two"];
  const rows = names.map((n) => ({ entry: file("/d/" + n), level: 0 }));
  rows.splice(2, 0, { text: "note", level: 1 });
  // 0 alpha, 1 Beta, 2 (note), 3 bravo, 4 charlie, 5 beta two
  const cases = [
    [0, "b", 1],
    [1, "b", 3], // the same letter again steps on
    [3, "b", 5],
    [5, "b", 1], // wraps round
    [1, "be", 1], // more letters keep the row that still fits
    [1, "bet", 1],
    [1, "bra", 3],
    [1, "bb", 3], // one letter typed twice steps on as when typed alone
    [3, "bbb", 5],
    [4, "A", 0],
    [0, "z", -1],
    [0, "", -1],
    [-1, "c", 4],
  ];
  for (const [at, typed, want] of cases) assert.equal(typeAheadIndex(rows, at, typed), want, `${at} ${typed}`);
  assert.equal(typeAheadIndex([], 0, "a"), -1);
});
