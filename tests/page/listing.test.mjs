import { test } from "node:test";
import assert from "node:assert/strict";
import { listingReader } from "../../ui/src/core/listing.js";
import { createTreeModel } from "../../ui/src/core/treemodel.js";

// The host's answer for /d: Sub/, a.png (2048 bytes), b.md, "odd\tname\n.bin"
const answer = {
  dir: "/d",
  parent: "/",
  base: "folioquill-doc://k/d",
  folders: 1,
  names: "Sub/a.png/b.md/odd\tname\n.bin",
  kinds: ["image", "md", "other"],
  kindOf: "012",
  sizes: [2048, 5, 0],
};
const plain = (e) => ({ name: e.name, path: e.path, dir: e.dir, kind: e.kind, size: e.size, url: e.url });

test("a listing's columns read as entries in order, a slice at a time", () => {
  const r = listingReader(answer);
  assert.deepEqual([r.dir, r.parent, r.count], ["/d", "/", 4]);
  assert.deepEqual(r.entries().map(plain), [
    { name: "Sub", path: "/d/Sub", dir: true, kind: undefined, size: undefined, url: undefined },
    { name: "a.png", path: "/d/a.png", dir: false, kind: "image", size: 2048, url: "folioquill-doc://k/d/a.png" },
    { name: "b.md", path: "/d/b.md", dir: false, kind: "md", size: 5, url: "folioquill-doc://k/d/b.md" },
    { name: "odd\tname\n.bin", path: "/d/odd\tname\n.bin", dir: false, kind: "other", size: 0, url: "folioquill-doc://k/d/odd%09name%0A.bin" },
  ]);
  // slices join up to the whole, and reach past neither end
  const parts = [r.entries(0, 1), r.entries(1, 3), r.entries(3, 99), r.entries(-5, 0)];
  assert.deepEqual(parts.flat().map((e) => e.path), r.entries().map((e) => e.path));
});

test("names that need escaping, the root folder and answers of the wrong shape", () => {
  const root = listingReader({ dir: "/", parent: "/", base: "file:///", folders: 0, names: "é 100%.md", kinds: ["md"], kindOf: "0", sizes: [1] });
  assert.deepEqual(root.entries().map((e) => [e.path, e.url]), [["/é 100%.md", "file:///%C3%A9%20100%25.md"]]);
  const cases = [
    [null, 0],
    ["text", 0],
    [{ dir: "/d", names: "", folders: 0, kindOf: "" }, 0],
    // an answer of the older form with objects reads as empty rather than wrong
    [{ dir: "/d", entries: [{ name: "a.md", path: "/d/a.md" }] }, 0],
    // columns of different lengths: only whole entries count
    [{ dir: "/d", names: "a.md/b.md/c.md", folders: 0, kinds: ["md"], kindOf: "00" }, 2],
    [{ dir: "/d", names: "A/B", folders: 5, kindOf: "" }, 2],
  ];
  for (const [a, count] of cases) assert.equal(listingReader(a).count, count, JSON.stringify(a));
  const unknown = listingReader({ dir: "/d", names: "x.zz", folders: 0, kinds: [], kindOf: "7", sizes: ["big"] }).entries()[0];
  assert.deepEqual([unknown.kind, unknown.size], ["other", 0]);
});

test("a large listing builds the tree's rows in order with their positions", () => {
  const n = 100000;
  const names = Array.from({ length: n }, (_, i) => `f${String(i).padStart(6, "0")}.md`);
  const big = { dir: "/big", parent: "/", base: "file:///big", folders: 2, names: ["A", "B", ...names].join("/"), kinds: ["md"], kindOf: "0".repeat(n), sizes: new Array(n).fill(0) };
  const r = listingReader(big);
  const entries = [];
  for (let at = 0; at < r.count; at += 30000) entries.push(...r.entries(at, at + 30000));
  const m = createTreeModel();
  m.setEntries(null, entries, "none");
  const rows = m.rows();
  assert.equal(rows.length, n + 2);
  assert.deepEqual([rows[0].entry.dir, rows[2].entry.name, rows[77779].entry.path], [true, "f000000.md", "/big/f077777.md"]);
  assert.deepEqual([rows[77779].pos, rows[77779].setsize, rows[77779].level], [77780, n + 2, 0]);
  // the records are their own rows
  assert.equal(rows[77779], entries[77779]);
  assert.equal(m.indexOf("/big/f077777.md"), 77779);
});
