// More of updates end to end: an installed copy with an unsaved tab shows the
// bar instead of installing, and the bar's product-page button reaches the
// desktop's browser. The feed and a stand-in archive (its digest true) are
// served on loopback; neither case unpacks the archive.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { execFileSync } from "node:child_process";
import { mkdirSync, copyFileSync, readFileSync, existsSync, readdirSync } from "node:fs";
import { createHash } from "node:crypto";
import { join, dirname } from "node:path";
import { Home, launch, binary, sleep, alive, until, Key, typeAtEnd, recordingHandler } from "./harness.mjs";

const HOST = "updates.folioquill.example";

// The feed names 1.6.0 with the archive below; hold() keeps the feed's
// answer back until release().
async function startSite() {
  const archive = Buffer.from("a stand-in for the release archive\n".repeat(100));
  const sha = createHash("sha256").update(archive).digest("hex");
  let held = null;
  const server = createServer(async (req, res) => {
    if (req.url === "/folioquill/latest.json") {
      if (held) await held.promise;
      const base = `http://127.0.0.1:${server.address().port}`;
      res.writeHead(200, { "Content-Type": "application/json" });
      return res.end(JSON.stringify({ version: "1.6.0", url: base + "/Folioquill-1.6.0.tar.gz", sha256: sha, size: archive.length, published: "2026-12-01", notes: "Faster start" }));
    }
    if (req.url === "/Folioquill-1.6.0.tar.gz") {
      res.writeHead(200, { "Content-Length": archive.length });
      return res.end(archive);
    }
    res.writeHead(404);
    res.end();
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return {
    feed: `http://127.0.0.1:${server.address().port}/folioquill/latest.json`,
    hold() {
      let release;
      held = { promise: new Promise((r) => (release = r)), release };
    },
    release() {
      const h = held;
      held = null;
      if (h) h.release();
    },
    close() {
      this.release();
      server.closeAllConnections();
      return new Promise((r) => server.close(r));
    },
  };
}

function homeFor(site, t) {
  const home = new Home();
  home.env.FOLIOQUILL_UPDATE_FEED = site.feed;
  t.after(async () => {
    await home.cleanup();
    await site.close();
  });
  return home;
}

const bar = (app) =>
  app.run(`const b = document.getElementById("updbar");
    return { shown: !b.classList.contains("hidden"), text: document.getElementById("upd-text").textContent,
      button: document.getElementById("upd-go").textContent }`);

test("an installed copy with an unsaved tab shows the bar instead of installing", async (t) => {
  const site = await startSite();
  const home = homeFor(site, t);
  const dir = join(home.env.XDG_DATA_HOME, "Programs", "Folioquill");
  mkdirSync(dir, { recursive: true });
  const program = join(dir, "folioquill");
  copyFileSync(binary, program);
  execFileSync("chmod", ["755", program]);
  const doc = home.file("notes.txt", "first line\n");
  site.hold(); // the check waits until the tab has unsaved text
  const app = await launch(home, { program, args: [doc] });
  // automatic installing is on, as it is by default
  assert.equal(await app.run(`return document.getElementById("w-auto").checked`), true);
  await app.press("e", Key.CONTROL);
  await typeAtEnd(app, "unsaved");
  await until(() => app.run(`return document.querySelector("#tabbar .tab.active").classList.contains("dirty")`), 5000, "the unsaved mark");
  site.release();

  const shown = await until(async () => ((await bar(app)).shown ? bar(app) : null), 60000, "the bar");
  assert.deepEqual(shown, {
    shown: true,
    text: "Folioquill 1.6.0 is downloaded and ready to install.",
    button: "Restart and update",
  });
  // nothing was unpacked or replaced, and the text is still there unsaved
  await sleep(2000);
  assert.ok(alive(app.pid));
  assert.deepEqual(readdirSync(dir), ["folioquill"]);
  assert.ok(!existsSync(join(dirname(dir), ".Folioquill.new")));
  assert.equal(readFileSync(doc, "utf8"), "first line\n");
  assert.equal(await app.run(`return window.lk.editor.value()`), "first line\nunsaved");
  await app.quit();
});

test("the bar's product-page button hands the site's page to the desktop's browser", async (t) => {
  const site = await startSite();
  const home = homeFor(site, t);
  const recorded = recordingHandler(home, ["x-scheme-handler/https"]);
  // a copy outside the programs folder is only told where to get the version
  const app = await launch(home);
  const shown = await until(async () => ((await bar(app)).shown ? bar(app) : null), 60000, "the bar");
  assert.equal(shown.button, "Open " + HOST);
  await (await app.driver.findElement({ css: "#upd-go" })).click();
  const seen = await until(() => (existsSync(recorded) ? readFileSync(recorded, "utf8") : ""), 10000, "the browser's record");
  await sleep(300);
  assert.equal(readFileSync(recorded, "utf8"), `https://${HOST}/folioquill/\n`);
  assert.ok(seen.length > 0);
  await app.quit();
});
