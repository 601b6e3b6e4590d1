import { test } from "node:test";
import assert from "node:assert/strict";
import { updateDecision, UPDATE_HOST, PRODUCT_PAGE } from "../../ui/src/core/update_bar.js";

const base = { checked: true, current: "1.5.0", available: false, ready: false, installed: false };
const ctx = { manual: false, shown: "", autoUpdate: true, anyDirty: false };

test("an unconfigured page names the reserved update site", () => {
  assert.equal(UPDATE_HOST, "updates.folioquill.example");
  assert.equal(PRODUCT_PAGE, "https://updates.folioquill.example/folioquill/");
});

test("reports by whether the user asked", () => {
  const cases = [
    { name: "no state", state: null, manual: true, want: { kind: "none" } },
    { name: "not checked", state: { ...base, checked: false }, manual: true, want: { kind: "none" } },
    { name: "newest, asked", state: base, manual: true,
      want: { kind: "toast", text: "Folioquill 1.5.0 is the newest version.", error: false, hideBar: true } },
    // a release withdrawn since the bar came up: the bar has nothing to offer
    { name: "newest, start-up", state: base, manual: false, want: { kind: "none", hideBar: true } },
    { name: "error, asked", state: { ...base, error: "update feed answered 404 Not Found" }, manual: true,
      want: { kind: "toast", text: "Could not check for updates: update feed answered 404 Not Found", error: true } },
    { name: "error, start-up", state: { ...base, error: "x" }, manual: false, want: { kind: "none" } },
  ];
  for (const c of cases) {
    assert.deepEqual(updateDecision(c.state, { ...ctx, manual: c.manual }), c.want, c.name);
  }
});

test("a ready update on an installed copy installs unless a tab is unsaved or the box is off", () => {
  const ready = { ...base, available: true, version: "1.6.0", notes: "Faster", ready: true, installed: true };
  assert.deepEqual(updateDecision(ready, ctx), { kind: "install", version: "1.6.0" });
  const bar = {
    kind: "bar",
    text: "Folioquill 1.6.0 is downloaded and ready to install.",
    notes: "Faster",
    button: "Restart and update",
    action: "install",
    version: "1.6.0",
  };
  assert.deepEqual(updateDecision(ready, { ...ctx, anyDirty: true }), bar);
  assert.deepEqual(updateDecision(ready, { ...ctx, autoUpdate: false }), bar);
  // Shown again at every report, even after "Later".
  assert.deepEqual(updateDecision(ready, { ...ctx, anyDirty: true, shown: "1.6.0" }), bar);
  // An undefined setting is the default: on.
  assert.equal(updateDecision(ready, { ...ctx, autoUpdate: undefined }).kind, "install");
});

test("a copy that is not installed hears of a version once until the user asks", () => {
  const avail = { ...base, available: true, version: "1.6.0", ready: true, installed: false };
  const first = updateDecision(avail, ctx);
  assert.deepEqual(first, {
    kind: "bar",
    text: "Folioquill 1.6.0 is available (this copy is 1.5.0).",
    notes: "",
    button: "Open " + UPDATE_HOST,
    action: "open",
    version: "1.6.0",
    shown: "1.6.0",
  });
  assert.deepEqual(updateDecision(avail, { ...ctx, shown: "1.6.0" }), { kind: "none" });
  assert.equal(updateDecision(avail, { ...ctx, shown: "1.6.0", manual: true }).kind, "bar");
  assert.equal(updateDecision({ ...avail, version: "1.7.0" }, { ...ctx, shown: "1.6.0" }).kind, "bar");
  // Available but its download failed: the error speaks, not the bar.
  assert.deepEqual(updateDecision({ ...avail, ready: false, error: "gone" }, ctx), { kind: "none" });
});
