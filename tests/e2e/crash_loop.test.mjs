// A page whose web process keeps dying is reloaded twice, then the window
// says what happened instead of reloading for ever; Try again brings the
// page and its tabs back.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { Home, launch, sleep, alive, webProcesses, until } from "./harness.mjs";


describe("a web process that keeps dying", () => {
  let home;
  let app;

  before(async () => {
    home = new Home();
    app = await launch(home, { args: [home.file("kept.md", "# Kept\n")] });
    await home.waitState((s) => Array.isArray(s.tabs) && s.tabs.length === 1);
  });
  after(() => home && home.cleanup());

  it("is reloaded twice, then the notice shows with no web process; Try again restores the page", async () => {
    for (let crash = 1; crash <= 3; crash++) {
      const victims = await until(() => webProcesses(app.pid).length > 0 && webProcesses(app.pid), 20000, "a web process");
      for (const pid of victims) process.kill(pid, "SIGKILL");
      if (crash < 3) {
        // the reload starts a new web process; it is killed once the page has loaded in it
        await until(() => webProcesses(app.pid).some((p) => !victims.includes(p)), 20000, "the reload after crash " + crash);
        await sleep(3000);
      }
    }
    assert.equal(await app.waitWindowTitle("The page stopped – Folioquill", 10000), "The page stopped – Folioquill");
    await sleep(3000);
    assert.deepEqual(webProcesses(app.pid), [], "the page was reloaded again");
    assert.ok(alive(app.pid), "the program ended");

    // Try again has the focus: Enter brings the page back with its tab
    const win = spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(app.pid)], { encoding: "utf8" })
      .stdout.trim().split("\n")[0];
    execFileSync("xdotool", ["windowfocus", "--sync", win]);
    await sleep(300);
    execFileSync("xdotool", ["key", "Return"]);
    assert.equal(await app.waitWindowTitle("kept.md – Folioquill", 30000), "kept.md – Folioquill");
    await app.reattach();
    await app.waitReady();
    assert.deepEqual((await app.tabs()).map((t) => t.name), ["kept.md"]);
    assert.equal((await app.call("lkInfo")).ok, true);
  });
});
