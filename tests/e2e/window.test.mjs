// The main window under a real window manager: the close guard, the
// tab-closing keys, the placement, and later starts handing over their files.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync, execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync, readdirSync, statSync, mkdirSync, chmodSync } from "node:fs";
import { createConnection } from "node:net";
import { join } from "node:path";
import { Home, launch, sleep, alive, binary } from "./harness.mjs";

const xdo = (...args) => spawnSync("xdotool", args, { encoding: "utf8" }).stdout.trim();

// openbox makes maximising, activation and the decorations real.
let wm = null;
before(async () => {
  wm = spawn("openbox", ["--sm-disable"], { stdio: "ignore" });
  await sleep(500);
});
after(() => {
  if (wm) wm.kill();
});

function windowOf(app) {
  const id = xdo("search", "--onlyvisible", "--pid", String(app.pid)).split("\n")[0];
  if (!id) throw new Error("no window of pid " + app.pid);
  return id;
}

// The close question, found by its exact title.
async function questionBox(timeout = 5000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const id = xdo("search", "--onlyvisible", "--name", "^Folioquill$").split("\n")[0];
    if (id) return id;
    await sleep(50);
  }
  return "";
}

async function waitGone(pid, ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (!alive(pid)) return true;
    await sleep(50);
  }
  return false;
}

// A start of the program as a user's second command, outside WebDriver.
function secondStart(home, args, timeout = 15000) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(binary, args, { env: home.env, cwd: home.docs, encoding: "utf8", timeout });
  return { status: r.status, signal: r.signal, ms: Number(process.hrtime.bigint() - t0) / 1e6, stderr: r.stderr };
}

// The same, without blocking this process: its exit code, or null when it
// had not ended within the timeout (a window of its own).
function secondStartAsync(home, args, timeout = 15000) {
  return new Promise((resolve) => {
    const child = spawn(binary, args, { env: home.env, cwd: home.docs, stdio: "ignore" });
    const timer = setTimeout(() => child.kill(), timeout);
    child.on("exit", (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });
}

const typesShown = (app) => app.run(`return !document.getElementById("types").classList.contains("hidden")`);

const windowJson = (home) => join(home.cfgDir, "window.json");

// The page asks for the close after the script has answered, as a click would.
const closeWindow = (app) => app.run("setTimeout(() => window.close(), 50)");

describe("closing", () => {
  let home;
  let app;
  before(async () => {
    home = new Home();
    app = await launch(home, { args: [home.file("a.md", "# a\n"), home.file("b.md", "# b\n")] });
  });
  after(() => home && home.cleanup());

  it("with unsaved tabs asks first; Esc keeps editing, Enter closes anyway", async () => {
    assert.equal((await app.call("lkSetDirty", 2)).ok, true);
    await closeWindow(app);
    let box = await questionBox();
    assert.ok(box, "no question box");
    xdo("windowactivate", "--sync", box);
    xdo("key", "Escape");
    await sleep(500);
    assert.equal(await questionBox(300), "", "the box stayed");
    assert.deepEqual((await app.tabs()).map((t) => t.name), ["a.md", "b.md"]);

    await closeWindow(app);
    box = await questionBox();
    assert.ok(box, "no question box the second time");
    xdo("windowactivate", "--sync", box);
    xdo("key", "Return");
    assert.ok(await waitGone(app.pid), "the program did not end");
    const saved = JSON.parse(readFileSync(windowJson(home), "utf8"));
    assert.deepEqual(Object.keys(saved), ["Left", "Top", "Width", "Height", "Maximized"]);
  });

  it("without unsaved tabs closes at once", async () => {
    const again = await launch(home);
    assert.equal((await again.call("lkSetDirty", 0)).ok, true);
    await closeWindow(again);
    assert.ok(await waitGone(again.pid), "the program did not end");
  });
});

describe("the tab-closing keys", () => {
  let home;
  let app;
  before(async () => {
    home = new Home();
    const files = ["1.md", "2.md", "3.md", "4.md", "5.md", "6.md"].map((n) => home.file(n, `# ${n}\n`));
    app = await launch(home, { args: files });
  });
  after(() => home && home.cleanup());

  const count = async () => (await app.tabs()).length;

  it("Ctrl+W, Ctrl+F4 and Ctrl+Shift+W close one tab each, and a held key one", async () => {
    const id = windowOf(app);
    xdo("windowactivate", "--sync", id);
    const cases = [
      ["ctrl+w", 5],
      ["ctrl+F4", 4],
      ["ctrl+shift+w", 3],
      // left to the view, whose own key table closes one tab
      ["ctrl+alt+w", 2],
    ];
    for (const [keys, left] of cases) {
      xdo("key", "--clearmodifiers", keys);
      await sleep(400);
      assert.equal(await count(), left, keys);
    }
    // a held key repeats its press without a release in between
    xdo("keydown", "ctrl");
    for (let i = 0; i < 4; i++) xdo("keydown", "w");
    xdo("keyup", "w");
    xdo("keyup", "ctrl");
    await sleep(400);
    assert.equal(await count(), 1);
  });
});

describe("placement", () => {
  let home;
  before(() => {
    home = new Home();
    mkdirSync(home.cfgDir, { recursive: true });
  });
  after(() => home && home.cleanup());

  const write = (o) => writeFileSync(windowJson(home), JSON.stringify(o));
  const geometry = (app) => {
    const out = Object.fromEntries(
      xdo("getwindowgeometry", "--shell", windowOf(app))
        .split("\n")
        .map((l) => l.split("="))
        .map(([k, v]) => [k, Number(v)]),
    );
    return out;
  };

  it("comes back where it was and writes the same place at close", async () => {
    write({ Left: 200, Top: 150, Width: 900, Height: 640, Maximized: false });
    const app = await launch(home);
    const g = geometry(app);
    assert.ok(Math.abs(g.X - 200) < 40 && Math.abs(g.Y - 150) < 60, JSON.stringify(g));
    assert.equal(g.WIDTH, 900);
    assert.equal(g.HEIGHT, 640);
    await closeWindow(app);
    assert.ok(await waitGone(app.pid));
    assert.deepEqual(JSON.parse(readFileSync(windowJson(home), "utf8")), {
      Left: 200, Top: 150, Width: 900, Height: 640, Maximized: false,
    });
  });

  it("comes back maximised and keeps its normal rectangle", async () => {
    write({ Left: 120, Top: 90, Width: 800, Height: 600, Maximized: true });
    const app = await launch(home);
    await sleep(500);
    const g = geometry(app);
    assert.ok(g.WIDTH > 1500, "not maximised: " + JSON.stringify(g));
    await closeWindow(app);
    assert.ok(await waitGone(app.pid));
    assert.deepEqual(JSON.parse(readFileSync(windowJson(home), "utf8")), {
      Left: 120, Top: 90, Width: 800, Height: 600, Maximized: true,
    });
  });

  it("ignores a place on a monitor that is gone, and a damaged file", async () => {
    for (const content of [
      JSON.stringify({ Left: 5000, Top: 3000, Width: 800, Height: 600, Maximized: false }),
      JSON.stringify({ Left: 10, Top: 10, Width: 399, Height: 600 }),
      "{ not json",
    ]) {
      writeFileSync(windowJson(home), content);
      const app = await launch(home);
      const g = geometry(app);
      // centred at 85 % of the 1920 x 1080 screen
      assert.equal(g.WIDTH, 1632, content);
      assert.ok(g.X > 100 && g.X < 200, content + " " + JSON.stringify(g));
      await app.quit();
    }
  });

  it("minimised at close leaves the file as it was", async () => {
    write({ Left: 300, Top: 200, Width: 700, Height: 500, Maximized: false });
    const before = readFileSync(windowJson(home), "utf8");
    const app = await launch(home);
    xdo("windowminimize", "--sync", windowOf(app));
    await sleep(300);
    await closeWindow(app);
    assert.ok(await waitGone(app.pid));
    assert.equal(readFileSync(windowJson(home), "utf8"), before);
  });

  it("a termination signal ends the program like a close, without the question", async () => {
    write({ Left: 250, Top: 180, Width: 820, Height: 610, Maximized: false });
    const app = await launch(home);
    assert.equal((await app.call("lkSetDirty", 1)).ok, true);
    writeFileSync(windowJson(home), "{}");
    process.kill(app.pid, "SIGTERM");
    assert.ok(await waitGone(app.pid), "SIGTERM did not end the program");
    assert.deepEqual(JSON.parse(readFileSync(windowJson(home), "utf8")), {
      Left: 250, Top: 180, Width: 820, Height: 610, Maximized: false,
    });
  });
});

describe("a second start", () => {
  let home;
  let app;
  before(async () => {
    home = new Home();
    app = await launch(home, { args: [home.file("first.md", "# first\n")] });
  });
  after(() => home && home.cleanup());

  it("hands its files to the running window and ends", async () => {
    const a = home.file("x.md", "# x\n");
    const b = home.file("y.txt", "y\n");
    const r = secondStart(home, [a, b]);
    assert.equal(r.status, 0, r.stderr);
    await app.driver.wait(async () => (await app.tabs()).length === 3, 10000, "the files never opened");
    assert.deepEqual((await app.tabs()).map((t) => [t.name, t.active]), [
      ["first.md", false], ["x.md", false], ["y.txt", true],
    ]);
  });

  it("a forwarded folder opens in the sidebar", async () => {
    const folder = home.folder("project");
    home.file("project/readme.md", "# readme\n");
    assert.equal(secondStart(home, [folder]).status, 0);
    await app.driver.wait(
      () => app.run(`return document.body.textContent.includes("readme.md")`),
      10000,
      "the folder is not in the sidebar",
    );
  });

  it("-new opens a window of its own, and later starts go to the window in front", async () => {
    const other = await launch(home, { args: ["-new"] });
    assert.notEqual(other.pid, app.pid);
    // the first window comes to the front
    xdo("windowactivate", "--sync", windowOf(app));
    await sleep(300);
    assert.equal(secondStart(home, [home.file("to-first.md", "# 1\n")]).status, 0);
    await app.driver.wait(async () => (await app.tabs()).some((t) => t.name === "to-first.md"), 10000);
    xdo("windowactivate", "--sync", windowOf(other));
    await sleep(300);
    assert.equal(secondStart(home, [home.file("to-other.md", "# 2\n")]).status, 0);
    await other.driver.wait(async () => (await other.tabs()).some((t) => t.name === "to-other.md"), 10000);
    assert.ok(!(await app.tabs()).some((t) => t.name === "to-other.md"));
    await other.quit();
  });

  it("a crashed window's socket never blocks a start", async () => {
    const folder = join(home.runtime, "folioquill");
    // the window the last case closed takes its socket with it as it ends
    await app.driver.wait(async () => readdirSync(folder).length === 1, 5000, readdirSync(folder).join(","));
    // a socket file whose window is gone, touched last
    const dead = join(folder, "1.0.sock");
    spawnSync("python3", ["-c", `import socket; s = socket.socket(socket.AF_UNIX); s.bind(${JSON.stringify(dead)})`]);
    if (existsSync(dead)) {
      assert.equal(secondStart(home, [home.file("after-dead.md", "# d\n")]).status, 0);
      await app.driver.wait(async () => (await app.tabs()).some((t) => t.name === "after-dead.md"), 10000);
      assert.equal(existsSync(dead), false);
    }
  });
});

describe("a second start, its request", () => {
  let home;
  let app;
  before(async () => {
    home = new Home();
    app = await launch(home);
  });
  after(() => home && home.cleanup());

  it("keeps names holding line feeds, tabs and quotes whole", async () => {
    const names = ["line\nfeed.md", "tab\there.md", `"double" 'single'.md`];
    const paths = names.map((n) => home.file(n, "# n\n"));
    const r = secondStart(home, paths);
    assert.equal(r.status, 0, r.stderr);
    const want = [...names].sort();
    await app.driver.wait(
      async () => JSON.stringify((await app.tabs()).map((t) => t.name).sort()) === JSON.stringify(want),
      10000,
      "the names did not arrive whole",
    );
  });

  it("-types with a file opens the file and shows the File types panel over it", async () => {
    const file = home.file("with-types.md", "# t\n");
    assert.equal(secondStart(home, ["-types", file]).status, 0);
    const both = async () =>
      (await app.tabs()).some((t) => t.name === "with-types.md" && t.active) && (await typesShown(app));
    await app.driver.wait(both, 10000, "the file and the panel are not shown together");
    await sleep(500);
    assert.ok(await both(), "the file's tab closed the panel");
  });
});

describe("a start while the first window comes up", () => {
  let home;
  after(() => home && home.cleanup());

  it("is handed to it, not given a window of its own", async () => {
    home = new Home();
    const early = home.file("early.md", "# early\n");
    const folder = join(home.runtime, "folioquill");
    const handing = (async () => {
      const end = Date.now() + 30000;
      while (Date.now() < end) {
        const s = existsSync(folder) ? readdirSync(folder).filter((n) => n.endsWith(".sock")) : [];
        if (s.length) {
          const shown = xdo("search", "--onlyvisible", "--pid", s[0].split(".")[0]) !== "";
          return { shown, status: await secondStartAsync(home, [early]) };
        }
        await sleep(5);
      }
      return null;
    })();
    const app = await launch(home);
    const h = await handing;
    assert.ok(h, "no socket");
    assert.equal(h.shown, false, "the window listened only once it was shown");
    assert.equal(h.status, 0, "the start opened a window of its own");
    await app.driver.wait(async () => (await app.tabs()).some((t) => t.name === "early.md"), 10000, "lost");
  });
});

describe("a socket folder others may enter", () => {
  let home;
  after(() => home && home.cleanup());

  it("is made private again, and later starts find the window", async () => {
    home = new Home();
    const folder = join(home.runtime, "folioquill");
    mkdirSync(folder);
    chmodSync(folder, 0o755);
    const app = await launch(home);
    assert.equal(statSync(folder).mode & 0o777, 0o700);
    const r = secondStart(home, [home.file("found.md", "# f\n")]);
    assert.equal(r.status, 0, "the start opened a window of its own");
    await app.driver.wait(async () => (await app.tabs()).some((t) => t.name === "found.md"), 10000, "lost");
  });
});

describe("a socket folder of another user", () => {
  let home;
  let listener = null;
  let start = null;
  after(() => {
    if (start) start.kill();
    if (listener) listener.kill();
    if (home) home.cleanup();
  });

  it("is never handed the paths: the start opens a window of its own", async (t) => {
    if (process.getuid() !== 0) return t.skip("needs root to make a folder of another user");
    home = new Home();
    await home.startBus();
    // without XDG_RUNTIME_DIR the folder is in the temporary folder, where
    // anyone may have made it first and listen inside
    const tmp = home.folder("tmp");
    const folder = join(tmp, `folioquill-${process.getuid()}`);
    mkdirSync(folder, { mode: 0o700 });
    spawnSync("chown", ["65534:65534", folder]);
    const heard = join(home.root, "heard");
    writeFileSync(heard, "");
    listener = spawn("python3", ["-c", `
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1] + "/1.0.sock")
s.listen(4)
print("ready", flush=True)
while True:
    c, _ = s.accept()
    open(sys.argv[2], "ab").write(c.recv(65536))
    c.send(b"\\x01")
    c.close()
`, folder, heard], { stdio: ["ignore", "pipe", "ignore"] });
    await new Promise((resolve) => listener.stdout.once("data", resolve));
    const env = { ...home.env, TMPDIR: tmp };
    delete env.XDG_RUNTIME_DIR;
    let ended = null;
    start = spawn(binary, [home.file("secret.md", "# s\n")], { env, cwd: home.docs, stdio: "ignore" });
    start.on("exit", (code) => (ended = code));
    let shown = false;
    for (const end = Date.now() + 20000; Date.now() < end && ended === null && !shown; await sleep(100)) {
      shown = xdo("search", "--onlyvisible", "--pid", String(start.pid)) !== "";
    }
    assert.equal(ended, null, "the start ended: it handed its paths to the folder's listener");
    assert.ok(shown, "no window of its own");
    assert.equal(readFileSync(heard, "utf8"), "", "the listener was sent bytes");
  });
});

describe("a request while the page starts", () => {
  let home;
  after(() => home && home.cleanup());

  it("is kept until the page can take it", async () => {
    home = new Home();
    const late = home.file("late.md", "# late\n");
    const folder = join(home.runtime, "folioquill");
    let sent = false;
    const sending = (async () => {
      const end = Date.now() + 30000;
      while (Date.now() < end) {
        const s = existsSync(folder) ? readdirSync(folder).filter((n) => n.endsWith(".sock")) : [];
        if (s.length) {
          const payload = Buffer.from(late);
          const head = Buffer.alloc(12);
          head.writeBigUInt64LE(0x46513031n, 0);
          head.writeUInt32LE(payload.length, 8);
          await new Promise((resolve) => {
            const c = createConnection(join(folder, s[0]), () => c.end(Buffer.concat([head, payload])));
            c.on("data", resolve);
            c.on("error", resolve);
            c.on("close", resolve);
          });
          sent = true;
          return;
        }
        await sleep(5);
      }
    })();
    const app = await launch(home);
    await sending;
    assert.ok(sent);
    await app.driver.wait(async () => (await app.tabs()).some((t) => t.name === "late.md"), 10000, "lost");
  });
});
