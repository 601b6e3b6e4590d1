import { test } from "node:test";
import assert from "node:assert/strict";
import { createOpenQueue } from "../../ui/src/core/opener.js";

// An opener whose opens finish only when the test lets them.
function slowOpener() {
  const log = [];
  const waiting = [];
  const open = (p) =>
    new Promise((resolve) => {
      log.push("start " + p);
      waiting.push(() => {
        log.push("done " + p);
        resolve();
      });
    });
  const finishNext = async () => {
    await new Promise((r) => setImmediate(r));
    waiting.shift()();
    await new Promise((r) => setImmediate(r));
  };
  return { log, open, finishNext };
}

test("paths forwarded before ready wait, then open in arrival order", async () => {
  const opened = [];
  const q = createOpenQueue(async (p) => opened.push(p));
  await q.openPaths(["/a", "/b"]);
  await q.openPaths(["/c"]);
  assert.deepEqual(opened, []);
  assert.deepEqual(q.pending, ["/a", "/b", "/c"]);
  assert.equal(q.ready, false);
  await q.start();
  assert.equal(q.ready, true);
  assert.deepEqual(opened, ["/a", "/b", "/c"]);
  assert.deepEqual(q.pending, []);
});

test("each open waits for the one before, also across calls", async () => {
  const o = slowOpener();
  const q = createOpenQueue(o.open);
  q.openPaths(["/a"]);
  const started = q.start();
  q.openPaths(["/b", "/c"]);
  await o.finishNext();
  assert.deepEqual(o.log, ["start /a", "done /a", "start /b"]);
  await o.finishNext();
  await o.finishNext();
  await started;
  assert.deepEqual(o.log, ["start /a", "done /a", "start /b", "done /b", "start /c", "done /c"]);
});

test("a failing open does not stop the rest; bad input is ignored", async () => {
  const opened = [];
  const q = createOpenQueue(async (p) => {
    if (p === "/bad") throw new Error("nope");
    opened.push(p);
  });
  q.openPaths("not a list");
  q.openPaths(["/bad", 5, "", "/ok"]);
  await q.start();
  await q.openPaths(["/later"]);
  assert.deepEqual(opened, ["/ok", "/later"]);
});

test("settled waits for every path given before it, not for later ones", async () => {
  const o = slowOpener();
  const q = createOpenQueue(o.open);
  await q.start();
  q.openPaths(["/a", "/b"]);
  let settled = false;
  const done = q.settled().then(() => (settled = true));
  q.openPaths(["/c"]);
  await o.finishNext();
  assert.equal(settled, false, "settled before /b was open");
  await o.finishNext();
  await done;
  assert.deepEqual(o.log, ["start /a", "done /a", "start /b", "done /b", "start /c"]);
});
