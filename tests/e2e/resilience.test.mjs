// The window keeps answering while the host works, and the page comes back
// when WebKit's web process dies.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Home, launch, webProcesses } from "./harness.mjs";

describe("a long call", () => {
  let home;
  let app;
  let folder;

  before(async () => {
    home = new Home();
    // 20,000 files the search reads to the end without a hit
    folder = home.folder("many");
    const line = "the quick brown fox jumps over the lazy dog again and again\n".repeat(200);
    for (let d = 0; d < 40; d++) {
      const sub = join(folder, "d" + d);
      mkdirSync(sub);
      for (let i = 0; i < 500; i++) writeFileSync(join(sub, `f${i}.txt`), line);
    }
    const a = home.file("a.md", "# A\n");
    const b = home.file("b.md", "# B\n");
    app = await launch(home, { args: [a, b] });
  });
  after(() => home && home.cleanup());

  it("leaves the window painting and a click on a tab handled while it runs", async () => {
    assert.equal(await app.activeName(), "b.md");
    // frames flow steadily once the start has settled
    await app.runAsync(`
      let last = performance.now(), steady = 0;
      const end = last + 10000;
      await new Promise((res) => {
        const f = (t) => { steady = t - last < 50 ? steady + 1 : 0; last = t;
          if (steady >= 20 || t > end) res(); else requestAnimationFrame(f); };
        requestAnimationFrame(f);
      });`);
    // the machine's own worst gap without any host call, for a busy machine
    const idleWorst = await app.runAsync(`
      let last = performance.now(), worst = 0;
      const end = last + 1500;
      return await new Promise((res) => {
        const f = (t) => { worst = Math.max(worst, t - last); last = t;
          if (t > end) res(worst); else requestAnimationFrame(f); };
        requestAnimationFrame(f);
      });`);
    // frames are recorded until the search answers
    await app.run(
      `const s = (window.__probe = { gaps: [], done: 0, clicked: 0 });
       let last = performance.now();
       const frame = (t) => { s.gaps.push([t - last, t]); last = t; if (!s.done) requestAnimationFrame(frame); };
       requestAnimationFrame(frame);
       document.querySelector("#tabbar").addEventListener("click", () => { s.clicked = s.clicked || performance.now(); }, true);
       s.start = performance.now();
       lkSearch(arguments[0], "zz-never-there").then((r) => { s.done = performance.now(); s.result = r; },
                                                    (e) => { s.done = performance.now(); s.error = String(e); });`,
      folder,
    );
    const tab = (await app.driver.findElements({ css: "#tabbar .tab" }))[0];
    await tab.click();
    // the native title follows the click through a host call made during the search
    const title = await app.waitWindowTitle("a.md – Folioquill", 10000);
    const during = await app.run("return !window.__probe.done");
    await app.driver.wait(() => app.run("return window.__probe.done > 0"), 60000, "the search never answered");
    const probe = await app.run("return window.__probe");
    assert.equal(probe.error, undefined);
    assert.equal(title, "a.md – Folioquill");
    assert.equal(await app.activeName(), "a.md");
    assert.ok(probe.clicked > 0 && probe.clicked < probe.done, "the click was handled before the search answered");
    assert.ok(during, "the title changed while the search still ran");
    // the frames that show the new tab carry the page's own work, not the host's
    const waits = probe.gaps.slice(1).filter(([, t]) => t <= probe.clicked || t > probe.clicked + 100);
    const worst = Math.max(...waits.map(([gap]) => gap));
    // A blocked window shows the whole search as one gap; a machine that
    // drops frames on its own anyway (a loaded CI box stalls for 50-100 ms
    // and more at random, even in a search of a quarter second) gets its idle
    // worst or a third of the search as the allowance, still far below what a
    // blocked window shows.
    const allowed = Math.max(50, 1.5 * idleWorst, (probe.done - probe.start) / 3);
    console.log(`search ${(probe.done - probe.start).toFixed(0)} ms, click after ${(probe.clicked - probe.start).toFixed(0)} ms, worst frame gap ${worst.toFixed(1)} ms, idle worst ${idleWorst.toFixed(1)} ms`);
    assert.ok(worst < allowed, `longest gap between frames ${worst.toFixed(1)} ms (${probe.gaps.length} frames; allowed ${allowed.toFixed(1)} ms)`);
  });
});

describe("a crash of the web process", () => {
  let home;
  let app;

  before(async () => {
    home = new Home();
    const a = home.file("one.md", "# One\n");
    const b = home.file("two.txt", "two\n");
    app = await launch(home, { args: [a, b] });
  });
  after(() => home && home.cleanup());

  it("reloads the page with its tabs and says so", async () => {
    await app.press("1", "\uE009"); // Ctrl+1
    await home.waitState((s) => Array.isArray(s.tabs) && s.tabs.length === 2 && s.active === 0);
    const before = webProcesses(app.pid);
    assert.ok(before.length > 0, "no web process found");
    // the restored page names its active tab in the title again
    assert.equal((await app.call("lkSetTitle", "before the crash")).ok, true);
    for (const pid of before) process.kill(pid, "SIGKILL");
    assert.equal(await app.waitWindowTitle("one.md – Folioquill", 30000), "one.md – Folioquill");
    await app.reattach();
    await app.waitReady();
    assert.ok(webProcesses(app.pid).every((p) => !before.includes(p)));
    assert.deepEqual((await app.tabs()).map((t) => [t.name, t.active]), [["one.md", true], ["two.txt", false]]);
    const [text, isError] = await app.run(
      `const t = document.getElementById("toast"); return [t.textContent, t.classList.contains("err") && !t.classList.contains("hidden")]`,
    );
    assert.equal(text, "The page stopped unexpectedly and was reloaded.");
    assert.equal(isError, true);
    assert.equal(await app.run("return location.hash"), "");
    // the host stayed up and still answers
    const r = await app.call("lkInfo");
    assert.equal(r.ok, true);
  });
});
