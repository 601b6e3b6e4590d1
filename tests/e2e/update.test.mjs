// Updates against a real feed and archive served on loopback: the update
// bar, the welcome page's link, and a real install of an archive built from
// this build that restarts the program with the same tabs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, copyFileSync, readFileSync, writeFileSync, appendFileSync, existsSync, readlinkSync, readdirSync, rmSync, statSync } from "node:fs";
import { createReadStream } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { Home, launch, binary, sleep, alive, until, Key, typeAtEnd, tabState } from "./harness.mjs";

const root = fileURLToPath(new URL("../..", import.meta.url));
const HOST = "updates.folioquill.example";
let releaseDir;
let archive;
let digest;

// A release archive of this very build, named as version 1.6.0.
before(() => {
  releaseDir = mkdtempSync(join(tmpdir(), "fq-release-"));
  archive = execFileSync("bash", [join(root, "scripts/release.sh"), dirname(binary), releaseDir, "http://unused", "1.6.0", "Faster start"], {
    encoding: "utf8",
  }).trim();
  digest = JSON.parse(readFileSync(join(releaseDir, "latest.json"), "utf8")).sha256;
});
after(() => rmSync(releaseDir, { recursive: true, force: true }));

// The update site: the feed names version (with the archive above), or
// answers status; hold() keeps the feed's answer back until release().
async function startSite({ version = "1.6.0", status = 200, file = archive } = {}) {
  const site = { version, status, archiveRequests: 0, held: null };
  const sha = file === archive ? digest : execFileSync("sha256sum", [file], { encoding: "utf8" }).split(" ")[0];
  const server = createServer(async (req, res) => {
    if (req.url === "/folioquill/latest.json") {
      if (site.held) await site.held.promise;
      if (site.status !== 200) {
        res.writeHead(site.status);
        return res.end();
      }
      const base = `http://127.0.0.1:${server.address().port}`;
      res.writeHead(200, { "Content-Type": "application/json" });
      return res.end(JSON.stringify({ version: site.version, url: base + "/Folioquill-1.6.0.tar.gz", sha256: sha, size: statSync(file).size, published: "2026-12-01", notes: "Faster start" }));
    }
    if (req.url === "/Folioquill-1.6.0.tar.gz") {
      site.archiveRequests++;
      res.writeHead(200, { "Content-Length": statSync(file).size });
      return createReadStream(file).pipe(res);
    }
    res.writeHead(404);
    res.end();
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  site.feed = `http://127.0.0.1:${server.address().port}/folioquill/latest.json`;
  site.hold = () => {
    let release;
    const promise = new Promise((r) => (release = r));
    site.held = { promise, release };
  };
  site.release = () => {
    const h = site.held;
    site.held = null;
    if (h) h.release();
  };
  site.close = () => {
    site.release();
    server.closeAllConnections();
    return new Promise((r) => server.close(r));
  };
  return site;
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

// Copies this build into the per-user programs folder: an installed copy.
function installCopy(home) {
  const dir = join(home.env.XDG_DATA_HOME, "Programs", "Folioquill");
  mkdirSync(dir, { recursive: true });
  copyFileSync(binary, join(dir, "folioquill"));
  execFileSync("chmod", ["755", join(dir, "folioquill")]);
  return join(dir, "folioquill");
}

const bar = (app) =>
  app.run(`const b = document.getElementById("updbar");
    return { shown: !b.classList.contains("hidden"), text: document.getElementById("upd-text").textContent,
      notes: document.getElementById("upd-text").title, button: document.getElementById("upd-go").textContent }`);
const toastNow = (app) =>
  app.run(`const t = document.getElementById("toast");
    return { shown: !t.classList.contains("hidden"), text: t.textContent, err: t.classList.contains("err") }`);
const checked = (app) => app.runAsync(`return (await lkUpdateState()).checked`);

test("a copy outside the programs folder hears of a version once until a manual check, and cannot install it", async (t) => {
  const site = await startSite();
  const home = homeFor(site, t);
  const app = await launch(home);

  const shown = await until(async () => ((await bar(app)).shown ? bar(app) : null), 60000, "the bar");
  assert.deepEqual(shown, {
    shown: true,
    text: "Folioquill 1.6.0 is available (this copy is 1.5.0).",
    notes: "Faster start",
    button: "Open " + HOST,
  });
  const state = await app.runAsync(`return JSON.stringify(await lkUpdateState())`);
  assert.equal(
    state,
    '{"checked":true,"current":"1.5.0","available":true,"version":"1.6.0","notes":"Faster start","published":"2026-12-01","ready":true,"installed":false}',
  );
  // It was downloaded all the same, so that nothing waits once it is installed.
  assert.ok(existsSync(join(home.env.XDG_DATA_HOME, "Folioquill", "updates", "Folioquill-1.6.0.tar.gz")));

  await app.run(`document.getElementById("upd-later").click()`);
  assert.equal((await bar(app)).shown, false);
  // The same report again, as a later automatic check gives it: silent.
  await app.runAsync(`window.lk.updateState(await lkUpdateState())`);
  assert.equal((await bar(app)).shown, false);

  // "Check for updates" asks, and the answer shows the bar again.
  assert.equal(await app.run(`return document.getElementById("w-update").title`), "Ask " + HOST + " for a newer version now");
  await app.run(`document.getElementById("w-update").click()`);
  assert.equal((await toastNow(app)).text, "Checking " + HOST + "\u2026");
  await until(async () => (await bar(app)).shown, 60000, "the bar after the manual check");
  assert.equal(site.archiveRequests, 1); // the archive on disk served the second check

  const refused = await app.call("lkInstallUpdate");
  assert.equal(refused.ok, false);
  assert.equal(
    refused.error,
    "this copy of Folioquill was not installed by the installer; get the release archive from " + HOST + " yourself",
  );
  assert.ok((await app.call("lkArgs")).ok, "the program keeps running");

  // A page loaded after the check finished (a slow start, a reload) still hears of it.
  await app.run(`location.reload()`);
  await sleep(500);
  await app.waitReady();
  assert.equal((await bar(app)).text, "Folioquill 1.6.0 is available (this copy is 1.5.0).");
  assert.equal((await bar(app)).shown, true);
});

test("the newest-version toast comes only after a manual check; a failed check speaks only when asked", async (t) => {
  const site = await startSite({ version: "1.5.0" });
  const home = homeFor(site, t);
  const app = await launch(home);
  await until(() => checked(app), 60000, "the start-up check");
  await sleep(300);
  assert.doesNotMatch((await toastNow(app)).text, /newest/);

  await app.run(`document.getElementById("w-update").click()`);
  const newest = await until(async () => {
    const now = await toastNow(app);
    return now.text.includes("newest") ? now : null;
  }, 60000, "the newest-version toast");
  assert.deepEqual(newest, { shown: true, text: "Folioquill 1.5.0 is the newest version.", err: false });

  site.status = 404;
  await app.run(`document.getElementById("w-update").click()`);
  const failed = await until(async () => {
    const now = await toastNow(app);
    return now.err ? now : null;
  }, 60000, "the error toast");
  assert.equal(failed.text, "Could not check for updates: update feed answered 404 Not Found");
  assert.equal((await bar(app)).shown, false);
});

test("an installed copy with automatic installing off gets the bar; a refused Restart and update keeps it running", async (t) => {
  const site = await startSite();
  const home = homeFor(site, t);
  mkdirSync(home.cfgDir, { recursive: true });
  writeFileSync(home.stateFile, JSON.stringify({ autoUpdate: false }));
  const program = installCopy(home);
  const app = await launch(home, { program });
  assert.equal(await app.run(`return document.getElementById("w-auto").checked`), false);

  const shown = await until(async () => ((await bar(app)).shown ? bar(app) : null), 60000, "the bar");
  assert.equal(shown.text, "Folioquill 1.6.0 is downloaded and ready to install.");
  assert.equal(shown.button, "Restart and update");

  // The archive changes on disk after it was verified: the install refuses.
  appendFileSync(join(home.env.XDG_DATA_HOME, "Folioquill", "updates", "Folioquill-1.6.0.tar.gz"), "tampered");
  await app.run(`document.getElementById("upd-go").click()`);
  const failed = await until(async () => {
    const now = await toastNow(app);
    return now.err ? now : null;
  }, 60000, "the error toast");
  assert.equal(failed.text, "Could not start the update: the downloaded installer does not match the published SHA-256; not installed");
  await sleep(1000);
  assert.ok(alive(app.pid));
  assert.ok((await app.call("lkArgs")).ok);
  assert.deepEqual(readdirSync(dirname(program)), ["folioquill"]);
  assert.ok(!existsSync(join(dirname(dirname(program)), ".Folioquill.new")));
});

// The new version's process, once the old one has gone.
function newProcessOf(program, oldPid) {
  return until(() => {
    for (const name of readdirSync("/proc")) {
      if (!/^\d+$/.test(name) || Number(name) === oldPid) continue;
      try {
        if (readlinkSync(`/proc/${name}/exe`) === program) return Number(name);
      } catch {}
    }
    return null;
  }, 30000, "the new version's start");
}

test("a withdrawn release takes the bar away; Restart and update right after typing keeps every character", async (t) => {
  const site = await startSite();
  const home = homeFor(site, t);
  mkdirSync(home.cfgDir, { recursive: true });
  writeFileSync(home.stateFile, JSON.stringify({ autoUpdate: false }));
  const program = installCopy(home);
  const doc = home.file("notes.md", "# Notes\n");
  const app = await launch(home, { program, args: [doc] });
  await until(async () => (await bar(app)).shown, 60000, "the bar");
  assert.equal((await bar(app)).button, "Restart and update");

  // withdrawn: a later check finds nothing newer, and nothing is left to offer
  site.version = "1.5.0";
  await app.run(`document.getElementById("w-update").click()`);
  await until(async () => !(await bar(app)).shown, 60000, "the bar to go");
  assert.equal((await app.call("lkInstallUpdate")).error, "no update is ready");
  site.version = "1.6.0";
  await app.run(`document.getElementById("w-update").click()`);
  await until(async () => (await bar(app)).shown, 60000, "the bar again");

  await app.press("e", Key.CONTROL);
  await typeAtEnd(app, "\ntyped just before the update ✓");
  const typed = await app.run(`const text = window.lk.editor.value();
    document.getElementById("upd-go").click();
    return text;`);
  assert.match(typed, /typed just before the update ✓$/);
  const oldPid = app.pid;
  await until(() => !alive(oldPid), 40000, "the old program's end");
  site.version = "1.5.0";
  app.pid = await newProcessOf(program, oldPid);
  app.driver = null;
  await app.reattach();
  await app.waitReady();
  assert.deepEqual(await tabState(app), { name: "notes.md", dirty: true });
  const loaded = await app.call("lkLoad", doc);
  assert.equal(loaded.value.recovered, typed);
  assert.equal(readFileSync(doc, "utf8"), "# Notes\n");
});

test("an installed copy in a path with a space and a quote installs the update and restarts with the same tabs", async (t) => {
  const site = await startSite();
  const home = homeFor(site, t);
  home.env.XDG_DATA_HOME = join(home.root, "da'ta $HOME x");
  const program = installCopy(home);
  const installDir = dirname(program);
  const a = home.file("a.md", "# A\n");
  const b = home.file("b.txt", "bee\n");
  site.hold(); // the check waits until the tabs are open
  const app = await launch(home, { program, args: [a, b] });
  assert.deepEqual((await app.tabs()).map((x) => x.path), [a, b]);
  const oldPid = app.pid;
  site.release();

  // It installs by itself: no unsaved tab, automatic installing on.
  await until(() => !alive(oldPid), 40000, "the old program's end");
  // The new copy is this same build (1.5.0 inside): its own check must not
  // offer it 1.6.0 again.
  site.version = "1.5.0";
  const updates = join(home.env.XDG_DATA_HOME, "Folioquill", "updates");
  const newPid = await newProcessOf(program, oldPid);
  await until(() => readFileSync(join(updates, "install.log"), "utf8").includes("update installed"), 20000, "the install log's last line");
  assert.ok(!existsSync(join(dirname(installDir), ".Folioquill.previous")));
  assert.ok(!existsSync(join(dirname(installDir), ".Folioquill.new")));
  // the program and its helper programs, as the release archive holds them
  const shipped = execFileSync("tar", ["-tzf", archive], { encoding: "utf8" })
    .split("\n")
    .map((l) => l.replace(/^Folioquill\//, ""))
    .filter((l) => l && !l.includes("/"))
    .sort();
  assert.deepEqual(readdirSync(installDir).sort(), shipped);
  assert.ok(shipped.includes("folioquill") && shipped.includes("org.example.Folioquill.desktop"));
  assert.ok(existsSync(join(updates, "apply.sh")));

  // The new version reopens the tabs saved just before the install.
  app.pid = newPid;
  app.driver = null;
  await app.reattach();
  await app.waitReady();
  assert.deepEqual((await app.tabs()).map((x) => x.path), [a, b]);
});

test("an archive with a member outside its folder is refused before anything is replaced", async (t) => {
  // Published with its true digest: only the check of its members stops it.
  const stage = join(releaseDir, "hostile");
  mkdirSync(join(stage, "Folioquill"), { recursive: true });
  copyFileSync(binary, join(stage, "Folioquill", "folioquill"));
  writeFileSync(join(stage, "evil"), "outside\n");
  const hostile = join(releaseDir, "hostile.tar.gz");
  execFileSync("tar", ["-czPf", hostile, "-C", stage, "Folioquill/folioquill", "Folioquill/../evil"]);
  const site = await startSite({ file: hostile });
  const home = homeFor(site, t);
  const program = installCopy(home);
  const app = await launch(home, { program });

  const failed = await until(async () => {
    const now = await toastNow(app);
    return now.err ? now : null;
  }, 60000, "the error toast");
  assert.equal(failed.text, "Could not start the update: the release archive has an unsafe member: Folioquill/../evil");
  await sleep(1000);
  assert.ok(alive(app.pid));
  assert.ok((await app.call("lkArgs")).ok);
  const programs = dirname(dirname(program));
  assert.deepEqual(readdirSync(programs), ["Folioquill"]);
  assert.deepEqual(readdirSync(dirname(program)), ["folioquill"]);
  const log = readFileSync(join(home.env.XDG_DATA_HOME, "Folioquill", "updates", "install.log"), "utf8");
  assert.match(log, /unsafe member: Folioquill\/\.\.\/evil; nothing was replaced/);
});
