// Nothing typed is lost on the way out: a termination signal (also while the
// close question is open) and the crash notice's "Close Folioquill" keep the
// editors' text and the page's state; recovered text keeps the stamp it was
// edited from, so a change made by another program meets the conflict
// question. (The update's restart is in update.test.mjs.)
import { describe, it, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { execFileSync, spawnSync } from "node:child_process";
import { join } from "node:path";
import { Home, launch, sleep, alive, Key, questionBox, answerBox, until, typeAtEnd, tabState, changeOnDisk, webProcesses } from "./harness.mjs";

async function waitGone(pid, ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (!alive(pid)) return true;
    await sleep(50);
  }
  return false;
}

// Every tab: its name and unsaved mark, and which one is active.
const tabMarks = (app) =>
  app.run(`return Array.from(document.querySelectorAll("#tabbar .tab")).map((b) =>
    [b.querySelector(".nm").textContent, b.classList.contains("dirty"), b.classList.contains("active")])`);

// The text the host would bring back for path at the next open.
async function recovered(app, path) {
  const r = await app.call("lkLoad", path);
  assert.equal(r.ok, true, r.error);
  return r.value.recovered;
}

// Two documents, the second edited; the words go in, the first tab is
// activated and the sidebar hidden, and leave() runs at once: no delayed
// hand-over of either has had its turn.
async function typeThenLeave(home, leave) {
  const a = home.file("a.md", "# A\n");
  const b = home.file("b.md", "# B\n");
  const app = await launch(home, { args: [a, b] });
  await home.waitState((s) => Array.isArray(s.tabs) && s.tabs.length === 2 && s.active === 1);
  await app.press("e", Key.CONTROL);
  await typeAtEnd(app, "\nlast words, wörds ✓");
  const typed = await app.run(`const text = window.lk.editor.value();
    document.querySelectorAll("#tabbar .tab .nm")[0].click();
    document.getElementById("btn-side").click();
    return text;`);
  assert.match(typed, /last words, wörds ✓$/);
  const pid = app.pid;
  await leave(app);
  assert.ok(await waitGone(pid), "the program is still running");
  await app.quit();
  return { a, b, typed };
}

async function expectBack(home, { a, b, typed }) {
  assert.equal(readFileSync(b, "utf8"), "# B\n", "the file on disk was written");
  const state = home.readState();
  assert.deepEqual([state.tabs, state.active, state.sidebar], [[a, b], 0, false]);
  const app = await launch(home);
  assert.deepEqual(await tabMarks(app), [["a.md", false, true], ["b.md", true, false]]);
  assert.equal(await recovered(app, b), typed);
  await app.run(`document.querySelectorAll("#tabbar .tab .nm")[1].click()`);
  await app.until(`document.querySelector(".pane.active .body").textContent.includes("last words, wörds ✓")`, "the recovered text shown");
  assert.equal(readFileSync(b, "utf8"), "# B\n");
  await app.quit();
}

describe("leaving", () => {
  let home;
  beforeEach(() => {
    home = new Home();
  });
  afterEach(() => home.cleanup());

  for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) {
    it(`${signal} right after typing keeps every character, unsaved, and the page's state`, async () => {
      const docs = await typeThenLeave(home, async (app) => process.kill(app.pid, signal));
      await expectBack(home, docs);
    });
  }

  it("SIGTERM while the unsaved-changes question is open ends the program and keeps the text", async () => {
    const docs = await typeThenLeave(home, async (app) => {
      await app.run("setTimeout(() => window.close(), 50)");
      assert.ok(await questionBox(app), "no question box");
      process.kill(app.pid, "SIGTERM");
    });
    await expectBack(home, docs);
  });

  it("Close Folioquill on the crash notice ends at once and keeps the unsaved text", async () => {
    const doc = home.file("kept.md", "# Kept\n");
    const app = await launch(home, { args: [doc] });
    await app.press("e", Key.CONTROL);
    await typeAtEnd(app, "\nkept before the crashes");
    const typed = await app.run(`return window.lk.editor.value()`);
    assert.match(typed, /kept before the crashes$/);
    // the page hands its text over 2 s after typing stops; a crash takes the page's own copy
    await sleep(3000);
    for (let crash = 1; crash <= 3; crash++) {
      const victims = await until(() => webProcesses(app.pid).length > 0 && webProcesses(app.pid), 20000, "a web process");
      for (const pid of victims) process.kill(pid, "SIGKILL");
      if (crash < 3) {
        await until(() => webProcesses(app.pid).some((p) => !victims.includes(p)), 20000, "the reload after crash " + crash);
        await sleep(3000);
      }
    }
    assert.equal(await app.waitWindowTitle("The page stopped – Folioquill", 10000), "The page stopped – Folioquill");
    const win = spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(app.pid)], { encoding: "utf8" })
      .stdout.trim().split("\n")[0];
    execFileSync("xdotool", ["windowfocus", "--sync", win]);
    await sleep(300);
    execFileSync("xdotool", ["key", "alt+c"]);
    const pid = app.pid;
    assert.ok(await waitGone(pid), "the program is still running (a question about the unsaved text?)");
    await app.quit();
    const again = await launch(home);
    assert.deepEqual(await tabState(again), { name: "kept.md", dirty: true });
    assert.equal(await recovered(again, doc), typed);
    assert.equal(readFileSync(doc, "utf8"), "# Kept\n");
    await again.quit();
  });
});

// Recovered text was edited from the file as it was then: another program's
// change, made while Folioquill was down or after it came back, is not
// overwritten without the question.
describe("recovered text and a file changed by another program", () => {
  let home;
  beforeEach(() => {
    home = new Home();
  });
  afterEach(() => home.cleanup());

  for (const when of ["before the restart", "after the restart"]) {
    it(`changed ${when}: the changed bar shows and Ctrl+S asks before overwriting`, async () => {
      const doc = home.file("shared.md", "# Shared\n");
      let app = await launch(home, { args: [doc] });
      await app.press("e", Key.CONTROL);
      await typeAtEnd(app, "\nmine");
      const typed = await app.run(`return window.lk.editor.value()`);
      await sleep(3000);
      process.kill(app.pid, "SIGKILL");
      await app.quit();
      if (when === "before the restart") changeOnDisk(doc, "# Theirs\n");
      app = await launch(home);
      assert.deepEqual(await tabState(app), { name: "shared.md", dirty: true });
      if (when === "after the restart") changeOnDisk(doc, "# Theirs\n");
      await until(() => app.run(`return !!document.querySelector(".pane.active .changed")`), 8000, "the changed bar");
      await app.press("s", Key.CONTROL);
      await answerBox(app, "Escape");
      await sleep(500);
      assert.equal(readFileSync(doc, "utf8"), "# Theirs\n");
      assert.deepEqual(await tabState(app), { name: "shared.md", dirty: true });
      await app.press("s", Key.CONTROL);
      await answerBox(app, "Return");
      await until(async () => !(await tabState(app)).dirty, 5000, "the save");
      assert.equal(readFileSync(doc, "utf8"), typed);
      const backups = readdirSync(join(home.cfgDir, "backups"));
      assert.ok(backups.some((name) => name.endsWith("shared.md")), backups.join(","));
      await app.quit();
    });
  }
});
