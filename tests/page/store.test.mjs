import { test } from "node:test";
import assert from "node:assert/strict";
import { createTabStore, dirtyCount } from "../../ui/src/core/store.js";
import { createCommands } from "../../ui/src/core/commands.js";
import { createViewRegistry } from "../../ui/src/core/views.js";
import { createEvents } from "../../ui/src/core/events.js";

// A store with a log of every event it sends.
function logged() {
  const store = createTabStore();
  const log = [];
  store.on("opened", ({ doc }) => log.push(["opened", doc.path]));
  store.on("closed", ({ doc, index }) => log.push(["closed", doc.path, index]));
  store.on("activated", ({ doc }) => log.push(["activated", doc ? doc.path : null]));
  store.on("changed", ({ doc, keys }) => log.push(["changed", doc.path, keys]));
  return { store, log };
}

test("documents open with the page's fields, in order, with ids of their own", () => {
  const { store, log } = logged();
  const a = store.add({ path: "/a.md", kind: "md" });
  const b = store.add(JSON.parse('{"path": "/b.md", "id": 99, "__proto__": {"dirty": true}}'));
  assert.deepEqual(store.docs.map((d) => d.path), ["/a.md", "/b.md"]);
  assert.notEqual(a.id, b.id);
  assert.notEqual(b.id, 99, "the host's answer does not choose the id");
  assert.equal(b.dirty, false);
  assert.equal(Object.getPrototypeOf(b), Object.prototype);
  assert.deepEqual([a.mode, a.scroll, a.editorText], ["view", 0, null]);
  assert.equal(store.active(), null);
  assert.deepEqual(log, [["opened", "/a.md"], ["opened", "/b.md"]]);
});

test("records are frozen; update makes a new one and names what changed", () => {
  const { store, log } = logged();
  const a = store.add({ path: "/a.md", size: 1 });
  assert.throws(() => {
    a.dirty = true;
  }, TypeError);
  const same = store.update(a.id, { size: 1 });
  assert.equal(same, a, "nothing changed, nothing sent");
  const b = store.update(a.id, { size: 2, dirty: true, id: 7 });
  assert.equal(b.size, 2);
  assert.equal(b.id, a.id);
  assert.equal(store.get(a.id), b);
  assert.equal(a.size, 1, "the old record stays as it was");
  store.update(a.id, { scroll: 120 }, { quiet: true });
  assert.equal(store.get(a.id).scroll, 120);
  assert.equal(store.update(12345, { size: 3 }), null);
  assert.deepEqual(log.slice(1), [["changed", "/a.md", ["size", "dirty"]]]);
});

test("activation, also of the active one again, and closing", () => {
  const { store, log } = logged();
  const [a, b, c] = ["/a", "/b", "/c"].map((path) => store.add({ path }));
  log.length = 0;
  store.activate(b.id);
  store.activate(b.id);
  assert.equal(store.active().path, "/b");
  assert.equal(store.indexOf(c.id), 2);
  store.remove(b.id);
  assert.equal(store.activeId, null, "closing the active one leaves none active");
  assert.equal(store.remove(b.id), null);
  store.activate(12345);
  store.remove(a.id);
  assert.deepEqual(store.docs.map((d) => d.path), ["/c"]);
  assert.deepEqual(log, [
    ["activated", "/b"],
    ["activated", "/b"],
    ["closed", "/b", 1],
    ["activated", null],
    ["closed", "/a", 0],
  ]);
});

test("the unsaved count follows the dirty flags", () => {
  const store = createTabStore();
  const ids = ["/a", "/b", "/c"].map((path) => store.add({ path }).id);
  assert.equal(store.dirtyCount(), 0);
  store.update(ids[0], { dirty: true });
  store.update(ids[2], { dirty: true });
  assert.equal(store.dirtyCount(), 2);
  store.remove(ids[2]);
  assert.equal(store.dirtyCount(), 1);
  assert.equal(dirtyCount([{ dirty: 1 }, {}, { dirty: false }]), 1);
});

test("a throwing listener does not silence the ones after it; off() unsubscribes", (t) => {
  t.mock.method(console, "error", () => {});
  const events = createEvents();
  const heard = [];
  events.on("x", () => {
    throw new Error("listener bug");
  });
  const off = events.on("x", (p) => heard.push(p));
  events.emit("x", 1);
  off();
  events.emit("x", 2);
  assert.deepEqual(heard, [1]);
  assert.equal(console.error.mock.callCount(), 2);
});

test("commands run by name, only where they apply", () => {
  const commands = createCommands();
  const ran = [];
  let findOpen = false;
  commands.register("save", (...a) => ran.push(["save", ...a]) && "saved");
  commands.register("close-find", () => ran.push(["close-find"]), { when: () => findOpen });
  commands.register("leave-edit", () => ran.push(["leave-edit"]));
  assert.throws(() => commands.register("save", () => {}), /registered twice: save/);
  assert.equal(commands.run("save", 1, "x"), "saved");
  assert.equal(commands.run("no-such-command"), undefined);
  assert.equal(commands.run("close-find"), undefined);
  assert.equal(commands.runFirst(["close-find", "leave-edit"]), "leave-edit");
  findOpen = true;
  assert.equal(commands.runFirst(["close-find", "leave-edit"]), "close-find");
  assert.equal(commands.runFirst(["no-such-command"]), null);
  assert.deepEqual(ran, [["save", 1, "x"], ["leave-edit"], ["close-find"]]);
  assert.deepEqual(commands.names(), ["save", "close-find", "leave-edit"]);
});

test("views by kind and mode, with the kind \"*\" of the mode as fallback", () => {
  const views = createViewRegistry();
  const md = () => "md";
  const anyView = () => "any view";
  const anyEdit = () => "any edit";
  views.register("md", "view", md);
  views.register("*", "view", anyView);
  views.register("*", "edit", anyEdit);
  const cases = [
    ["md", "view", md],
    ["md", "edit", anyEdit],
    ["zip", "view", anyView],
    [undefined, "view", anyView],
    ["md", "other", null],
  ];
  for (const [kind, mode, want] of cases) assert.equal(views.lookup(kind, mode), want, `${kind}/${mode}`);
  assert.throws(() => views.register("md", "view", md), /registered twice: md\/view/);
});
