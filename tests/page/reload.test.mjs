import { test } from "node:test";
import assert from "node:assert/strict";
import { reloadPatch, savedPatch, needsRender } from "../../ui/src/core/reload.js";
import { createTabStore } from "../../ui/src/core/store.js";
import { createLatest, createShared } from "../../ui/src/core/latest.js";

const info = (over = {}) => ({ path: "/d/a.md", name: "a.md", kind: "md", size: 10, mod: "m2", html: "<p>new</p>", ...over });

test("a reload takes the disk version and keeps the page's own fields", () => {
  const store = createTabStore();
  const doc = store.add(info({ mod: "m1", html: "<p>old</p>" }));
  store.update(doc.id, { scroll: 480, mode: "edit", keepMine: true, langName: "HTML" }, { quiet: true });
  // the host's answer carrying page fields must not reset them
  const answer = info({ scroll: 0, mode: "view", id: 1234, dirty: true, editorText: "x", keepMine: false, langName: "" });
  const after = store.update(doc.id, reloadPatch(store.get(doc.id), answer));
  assert.equal(after.html, "<p>new</p>");
  assert.equal(after.mod, "m2");
  assert.deepEqual(
    [after.id, after.scroll, after.mode, after.dirty, after.editorText, after.keepMine, after.langName],
    [doc.id, 480, "edit", false, null, true, "HTML"],
  );
  assert.equal(after.changedOnDisk, false);
});

test("a reload keeps unsaved text and drops a clean document's editor text", () => {
  const cases = [
    // dirty, editorText before, after
    [false, "stale", null],
    [true, "mine", undefined], // not in the patch: kept
  ];
  for (const [dirty, text, want] of cases) {
    const patch = reloadPatch({ dirty, editorText: text }, info());
    assert.equal(patch.editorText, want, String(dirty));
  }
  assert.equal(Object.hasOwn(reloadPatch({}, JSON.parse('{"__proto__": {"x": 1}}')), "__proto__"), false);
});

test("a save marks the text saved and takes the written file's details", () => {
  const file = { mod: "m3", size: 12, html: "<h1>T</h1>", path: "/e/b.md", name: "b.md", dir: "/e", kind: "md", url: "file:///e/b.md", editable: true };
  assert.deepEqual(savedPatch("T", file), {
    content: "T",
    editorText: "T",
    dirty: false,
    changedOnDisk: false,
    mod: "m3",
    size: 12,
    html: "<h1>T</h1>",
  });
  const as = savedPatch("T", file, true);
  assert.deepEqual([as.path, as.name, as.dir, as.url], ["/e/b.md", "b.md", "/e", "file:///e/b.md"]);
  // an empty rendering keeps the one shown; no file answer keeps the details
  assert.equal("html" in savedPatch("T", { html: "" }), false);
  assert.deepEqual(Object.keys(savedPatch("T", null)), ["content", "editorText", "dirty", "changedOnDisk"]);
});

test("the pane is built again for a mode switch and for a change of what the view shows", () => {
  const cases = [
    // mode, changed keys, want
    ["view", ["mode"], true],
    ["edit", ["mode"], true],
    ["view", ["html", "mod"], true],
    ["view", ["path", "name"], true],
    ["edit", ["content"], false],
    ["view", ["dirty"], false],
    ["view", ["langName"], false],
    ["view", ["size", "mod"], false],
  ];
  for (const [mode, keys, want] of cases) assert.equal(needsRender({ mode }, keys), want, `${mode} ${keys}`);
});

test("latest wins per purpose; dropped purposes answer no", () => {
  const latest = createLatest();
  const folderA = latest.begin("folder");
  const preview = latest.begin(7);
  const folderB = latest.begin("folder");
  assert.equal(folderA(), false);
  assert.equal(folderB(), true);
  assert.equal(preview(), true, "another purpose is not touched");
  const list = {};
  const listing = latest.begin(list);
  latest.drop(list);
  assert.equal(listing(), false);
  latest.dropAll();
  assert.equal(folderB(), false);
});

test("a second request for a key still pending shares the first one's answer", async () => {
  const shared = createShared();
  let starts = 0;
  let finish;
  const slow = () => {
    starts += 1;
    return new Promise((resolve) => {
      finish = resolve;
    });
  };
  const first = shared.run("/a.md", slow);
  const second = shared.run("/a.md", slow);
  await new Promise((r) => setImmediate(r));
  assert.equal(starts, 1);
  finish(7);
  assert.deepEqual(await Promise.all([first, second]), [7, 7]);
  assert.equal(shared.size, 0);
  // once answered, the key asks again; a failure is shared and then forgotten too
  await assert.rejects(shared.run("/a.md", () => Promise.reject(new Error("gone"))), /gone/);
  assert.equal(await shared.run("/a.md", () => 8), 8);
  assert.equal(starts, 1);
});
