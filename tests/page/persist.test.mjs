import { test } from "node:test";
import assert from "node:assert/strict";
import { createPersist } from "../../ui/src/ui/persist.js";
import { createSettings } from "../../ui/src/core/settings.js";
import { createTabStore } from "../../ui/src/core/store.js";

// A page with a host whose lkStateSet records what it is given.
function page({ stored, failWrites = false }) {
  const writes = [];
  globalThis.lkStateSet = async (state) => {
    if (failWrites) throw "cannot write the state file";
    writes.push(JSON.parse(JSON.stringify(state)));
  };
  const settings = createSettings();
  const store = createTabStore();
  const persist = createPersist(settings, store);
  settings.load(stored);
  return { settings, store, persist, writes };
}
const settle = () => new Promise((r) => setTimeout(r, 0));
// What the page's events do, without the wait.
async function saved(p) {
  p.persist.save();
  p.persist.save.flush();
  await settle();
}

test("a start that changes nothing writes nothing; a change writes the whole record", async (t) => {
  t.after(() => delete globalThis.lkStateSet);
  const cases = [
    { name: "damaged file read as {}", stored: {}, paths: [] },
    { name: "restored tabs", stored: { tabs: ["/d/a.md", "/d/b.md"], active: 1, extra: 7 }, paths: ["/d/a.md", "/d/b.md"], active: 1 },
  ];
  for (const c of cases) {
    const p = page({ stored: c.stored });
    const ids = c.paths.map((path) => p.store.add({ path }).id);
    p.store.activate(ids.length ? ids[c.active] : null);
    await saved(p);
    assert.deepEqual(p.writes, [], c.name);

    p.settings.set("theme", "dark");
    await saved(p);
    assert.equal(p.writes.length, 1, c.name);
    assert.equal(p.writes[0].theme, "dark", c.name);
    assert.deepEqual(p.writes[0].tabs, c.paths, c.name);
    if (c.stored.extra !== undefined) assert.equal(p.writes[0].extra, c.stored.extra, c.name);
  }
});

test("a tab opened at the start is written", async (t) => {
  t.after(() => delete globalThis.lkStateSet);
  const p = page({ stored: { tabs: ["/d/a.md"] } });
  p.store.add({ path: "/d/a.md" });
  p.store.activate(p.store.add({ path: "/d/new.md" }).id);
  await saved(p);
  assert.deepEqual(p.writes.map((w) => [w.tabs, w.active]), [[["/d/a.md", "/d/new.md"], 1]]);
});

test("a write the host refuses is tried again at the next save", async (t) => {
  t.after(() => delete globalThis.lkStateSet);
  const p = page({ stored: {}, failWrites: true });
  p.settings.set("sidebar", false);
  await saved(p);
  const writes = [];
  globalThis.lkStateSet = async (state) => writes.push(state.sidebar);
  await saved(p); // no change since the refused write
  await saved(p);
  assert.deepEqual(writes, [false]);
});

test("nothing is written before the stored record is in", async (t) => {
  t.after(() => delete globalThis.lkStateSet);
  const writes = [];
  globalThis.lkStateSet = async (s) => writes.push(s);
  const settings = createSettings();
  const persist = createPersist(settings, createTabStore());
  settings.set("theme", "dark");
  persist.save();
  persist.save.flush();
  await persist.saveNow();
  assert.deepEqual(writes, []);
});

test("the record handed over as the program ends: only when there is something new to write", async (t) => {
  t.after(() => delete globalThis.lkStateSet);
  const p = page({ stored: { tabs: ["/d/a.md"] } });
  p.store.activate(p.store.add({ path: "/d/a.md" }).id);
  assert.equal(p.persist.snapshot(), null, "unchanged since the start");
  // a change whose delayed save has not run yet
  p.store.activate(p.store.add({ path: "/d/b.md" }).id);
  p.persist.save();
  const snap = JSON.parse(JSON.stringify(p.persist.snapshot()));
  assert.deepEqual([snap.tabs, snap.active], [["/d/a.md", "/d/b.md"], 1]);
  await settle();
  // the host writes it: the delayed save does not run after
  await new Promise((r) => setTimeout(r, 450));
  assert.deepEqual(p.writes, []);
  const early = createPersist(createSettings(), createTabStore());
  assert.equal(early.snapshot(), null, "before the stored record is in");
});
