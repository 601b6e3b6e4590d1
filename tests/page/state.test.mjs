import { test } from "node:test";
import assert from "node:assert/strict";
import { defaultState, mergeState, tabsSnapshot, storedTabPaths, withRecent } from "../../ui/src/core/state.js";
import { same } from "../../ui/src/core/paths.js";

const FIELDS = ["theme", "sidebar", "folder", "allFiles", "sideWidth", "codeView", "autoUpdate", "recent", "tabs", "active"];

test("defaults in their order, without htmlView", () => {
  const s = defaultState();
  assert.deepEqual(Object.keys(s), FIELDS);
  assert.equal(s.sideWidth, 300);
  assert.equal(s.codeView, "split");
  assert.equal("htmlView" in s, false);
});

test("mergeState keeps stored values and unknown fields, fixes recent", () => {
  const cases = [
    [{}, {}],
    [null, {}],
    [[1, 2], {}],
    ["text", {}],
    [{ theme: "dark", sideWidth: 420, extra: { a: 1 } }, { theme: "dark", sideWidth: 420, extra: { a: 1 } }],
    [{ recent: "x" }, { recent: [] }],
    [{ recent: ["/a.md"] }, { recent: ["/a.md"] }],
    [{ htmlView: "raw" }, { htmlView: "raw" }],
  ];
  for (const [stored, changes] of cases) {
    assert.deepEqual(mergeState(stored), { ...defaultState(), ...changes }, JSON.stringify(stored));
  }
  // field order: the known fields first, then the stored extras
  assert.deepEqual(Object.keys(mergeState({ zeta: 1, theme: "light" })), [...FIELDS, "zeta"]);
});

test("mergeState writes back a stored __proto__ field unchanged", () => {
  const stored = JSON.parse('{"__proto__": {"x": 1}, "theme": "dark"}');
  const s = mergeState(stored);
  assert.equal(Object.getPrototypeOf(s), Object.prototype);
  assert.equal(JSON.stringify(s).includes('"__proto__":{"x":1}'), true);
});

test("tabsSnapshot records paths in order and the active index", () => {
  const tabs = [{ id: 3, path: "/a" }, { id: 5, path: "/b" }, { id: 9, path: "/c" }];
  assert.deepEqual(tabsSnapshot(tabs, 5), { tabs: ["/a", "/b", "/c"], active: 1 });
  assert.deepEqual(tabsSnapshot(tabs, null), { tabs: ["/a", "/b", "/c"], active: 0 });
  assert.deepEqual(tabsSnapshot([], null), { tabs: [], active: 0 });
});

test("storedTabPaths opens only texts", () => {
  assert.deepEqual(storedTabPaths({ tabs: ["/a", 3, "", null, "/b"] }), ["/a", "/b"]);
  assert.deepEqual(storedTabPaths({ tabs: 7 }), []);
  assert.deepEqual(storedTabPaths({ tabs: "/a" }), []);
});

test("withRecent moves a path to the front, no duplicates, at most 12", () => {
  const list = Array.from({ length: 12 }, (_, i) => `C:\\d\\f${i}.md`);
  const more = withRecent(list, "C:\\d\\new.md", same);
  assert.equal(more.length, 12);
  assert.equal(more[0], "C:\\d\\new.md");
  assert.equal(more.includes("C:\\d\\f11.md"), false);
  // another spelling of a Windows path counts as the same
  const again = withRecent(more, "c:/D/F3.md", same);
  assert.equal(again[0], "c:/D/F3.md");
  assert.equal(again.filter((p) => same(p, "C:\\d\\f3.md")).length, 1);
  // POSIX paths differ by case
  assert.deepEqual(withRecent(["/a/X.md"], "/a/x.md", same), ["/a/x.md", "/a/X.md"]);
  assert.deepEqual(withRecent("not a list", "/a", same), ["/a"]);
});
