// Drives the real Folioquill under WebKitWebDriver. Every launch gets its own
// home, XDG folders, runtime folder and driver port, and leaves no process
// and no folder behind.
import { spawn, spawnSync, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, readdirSync, existsSync, rmSync, openSync, closeSync, utimesSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder, Key } from "selenium-webdriver";

export { Key };

export const binary =
  process.env.FOLIOQUILL_BINARY || fileURLToPath(new URL("../../build/folioquill", import.meta.url));

// The element of the active editor that takes typed keys; its text and
// selection are read and set through window.lk.editor.
export const EDITOR = ".pane.active .editor .cm-content";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Types keys at the end of the active editor's text. The caret is put there
// first: a key sent to the editor's element lands wherever the caret is.
export async function typeAtEnd(app, ...keys) {
  // CodeMirror's own script comes with the first editor: its element, not a stand-in
  await app.until(`window.lk.editor.value() !== null && !!document.querySelector(${JSON.stringify(EDITOR)})`, "the editor");
  await app.run(`const ed = window.lk.editor; ed.select(ed.value().length);`);
  await (await app.driver.findElement({ css: EDITOR })).sendKeys(...keys);
}

// The active tab's name and unsaved mark, or null without a tab.
export const tabState = (app) =>
  app.run(`const b = document.querySelector("#tabbar .tab.active");
           return b ? { name: b.querySelector(".nm").textContent, dirty: b.classList.contains("dirty") } : null;`);

// The desktop's default handler for the given types, in the home's own data
// folder: a script that appends each argument it is given as a line of a file.
// Answers that file's path.
export function recordingHandler(home, types, field = "%u") {
  const record = join(home.root, "opened.txt");
  const script = join(home.root, "record.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`, { mode: 0o755 });
  home.file(join(home.dataHome, "applications", "fq-test-recorder.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} ${field}\nMimeType=${types.join(";")};\n`);
  home.file(join(home.configHome, "mimeapps.list"),
    "[Default Applications]\n" + types.map((t) => `${t}=fq-test-recorder.desktop`).join("\n") + "\n");
  return record;
}

// Writes a file as another program would behind the window's back: its time
// is set ahead, so the next look at the disk sees a change.
export function changeOnDisk(path, text) {
  writeFileSync(path, text);
  const t = new Date(Date.now() + 5000);
  utimesSync(path, t, t);
}

// FQ_E2E_TRACE=1 prints each step of a launch, to see where a run hangs.
const trace = process.env.FQ_E2E_TRACE ? (...m) => console.error(new Date().toISOString(), ...m) : () => {};

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(what + " took longer than " + ms + " ms")), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

// Processes still alive when the test process ends for any reason.
const live = new Set();
process.on("exit", () => {
  for (const pid of live) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // gone already
    }
  }
});

// A fresh user: HOME, XDG folders, a private runtime folder and silent audio.
export class Home {
  constructor() {
    this.root = mkdtempSync(join(tmpdir(), "fq-e2e-"));
    this.home = join(this.root, "home");
    this.dataHome = join(this.root, "data");
    this.configHome = join(this.root, "config");
    this.runtime = join(this.root, "run");
    this.docs = join(this.root, "docs");
    for (const d of [this.home, this.dataHome, this.configHome, this.docs]) mkdirSync(d, { recursive: true });
    mkdirSync(this.runtime, { mode: 0o700 });
    // GStreamer and WebKit talk to ALSA when a media element appears; a null
    // device keeps them from complaining about the missing sound card.
    this.apps = [];
    this.alsaConfig = join(this.root, "asound.conf");
    writeFileSync(this.alsaConfig, "pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
    this.env = {
      ...process.env,
      HOME: this.home,
      XDG_DATA_HOME: this.dataHome,
      XDG_CONFIG_HOME: this.configHome,
      XDG_CACHE_HOME: join(this.root, "cache"),
      XDG_RUNTIME_DIR: this.runtime,
      GSETTINGS_BACKEND: "memory",
      ALSA_CONFIG_PATH: this.alsaConfig,
      NO_AT_BRIDGE: "1",
      FOLIOQUILL_AUTOMATION: "1",
    };
    delete this.env.DBUS_SESSION_BUS_ADDRESS;
    this.bus = null;
  }

  // A session bus of this home's own, so that nothing reaches the desktop of
  // whoever runs the tests and WebKit finds the bus it asks for.
  async startBus() {
    if (this.bus) return;
    const address = "unix:path=" + join(this.runtime, "bus");
    const log = openSync(join(this.root, "bus.log"), "a");
    try {
      this.bus = spawn("dbus-daemon", ["--session", "--nofork", "--nopidfile", "--print-address=1", "--address=" + address], {
        env: this.env,
        stdio: ["ignore", "pipe", log],
      });
    } finally {
      closeSync(log);
    }
    live.add(this.bus.pid);
    await new Promise((resolve, reject) => {
      this.bus.stdout.once("data", resolve);
      this.bus.once("exit", (code) => reject(new Error("dbus-daemon ended with " + code)));
    });
    this.bus.stdout.resume();
    this.env.DBUS_SESSION_BUS_ADDRESS = address;
  }

  get cfgDir() {
    return join(this.configHome, "Folioquill");
  }
  get uiDir() {
    return join(this.dataHome, "Folioquill", "ui");
  }
  get stateFile() {
    return join(this.cfgDir, "state.json");
  }

  // Writes a document under docs/ (or an absolute path) and answers its path.
  file(name, content) {
    const path = name.startsWith("/") ? name : join(this.docs, name);
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, content);
    return path;
  }

  folder(name) {
    const path = join(this.docs, name);
    mkdirSync(path, { recursive: true });
    return path;
  }

  readState() {
    try {
      return JSON.parse(readFileSync(this.stateFile, "utf8"));
    } catch {
      return undefined;
    }
  }

  // Waits until state.json satisfies the test (the page saves 400 ms after a change).
  async waitState(test, timeout = 5000) {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
      last = this.readState();
      if (last !== undefined && test(last)) return last;
      await sleep(50);
    }
    throw new Error("state.json never matched; last: " + JSON.stringify(last));
  }

  // Ends every program started on this home, then removes the home.
  async cleanup() {
    for (const app of this.apps.splice(0)) await app.quit();
    if (this.bus) {
      await stop(this.bus.pid);
      live.delete(this.bus.pid);
      this.bus = null;
    }
    // A window that closed itself can leave its web process writing caches
    // here for a moment: end whatever still runs with this home.
    for (const pid of processesWithHome(this.home)) await stop(pid);
    rmSync(this.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// The processes whose environment has HOME set to home.
function processesWithHome(home) {
  const want = `HOME=${home}`;
  const out = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name) || Number(name) === process.pid) continue;
    try {
      if (readFileSync(`/proc/${name}/environ`, "latin1").split("\0").includes(want)) out.push(Number(name));
    } catch {}
  }
  return out;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function alive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    // a zombie has ended; only its parent's wait is missing
    return stat.slice(stat.lastIndexOf(")") + 2)[0] !== "Z";
  } catch {
    return false;
  }
}

async function waitGone(pid, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (!alive(pid)) return true;
    await sleep(25);
  }
  return !alive(pid);
}

async function stop(pid, graceMs = 2000) {
  if (!pid || !alive(pid)) return;
  try {
    process.kill(pid, "SIGTERM");
  } catch {
    return;
  }
  if (await waitGone(pid, graceMs)) return;
  try {
    process.kill(pid, "SIGKILL");
  } catch {
    return;
  }
  await waitGone(pid, 2000);
}

function childrenOf(pid) {
  const out = [];
  try {
    for (const line of execFileSync("ps", ["-o", "pid=", "--ppid", String(pid)], { encoding: "utf8" }).split("\n")) {
      const n = Number.parseInt(line.trim(), 10);
      if (n > 0) out.push(n);
    }
  } catch {
    // ps answers 1 when there are none
  }
  return out;
}

function descendantsOf(pid) {
  const out = [];
  for (const child of childrenOf(pid)) out.push(child, ...descendantsOf(child));
  return out;
}

// The program's helper processes of one name (as /proc cuts it, 15 characters).
export function helpersNamed(pid, comm) {
  return descendantsOf(pid).filter((p) => {
    try {
      return readFileSync(`/proc/${p}/comm`, "utf8").trim() === comm;
    } catch {
      return false;
    }
  });
}

// One field of /proc/<pid>/status ("NoNewPrivs", "Seccomp", ...).
export function statusField(pid, name) {
  const line = readFileSync(`/proc/${pid}/status`, "utf8")
    .split("\n")
    .find((l) => l.startsWith(name + ":"));
  return line ? line.slice(name.length + 1).trim() : "";
}

// WebKit's web processes among the program's descendants (the name is cut to 15 characters).
export function webProcesses(pid) {
  const out = [];
  const walk = (p) => {
    let children = "";
    try {
      children = readFileSync(`/proc/${p}/task/${p}/children`, "utf8");
    } catch {
      return;
    }
    for (const c of children.trim().split(/\s+/).filter(Boolean).map(Number)) {
      try {
        if (readFileSync(`/proc/${c}/comm`, "utf8").trim().startsWith("WebKitWebProces")) out.push(c);
      } catch {
        // gone
      }
      walk(c);
    }
  };
  walk(pid);
  return out;
}

// A dialog of the program, found by its title (the question box is "Folioquill").
// Polls fn until it answers something truthy, and answers that; fails with
// what was awaited and the last answer.
export async function until(fn, timeout = 8000, what = "condition") {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await fn();
    if (last) return last;
    await sleep(100);
  }
  throw new Error(what + " never held; last: " + JSON.stringify(last));
}

export async function questionBox(app, timeout = 5000, title = "^Folioquill$") {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const r = spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(app.pid), "--name", title], {
      encoding: "utf8",
    });
    const id = r.stdout.trim().split("\n").filter(Boolean)[0];
    if (id) return id;
    await sleep(100);
  }
  throw new Error("no question box appeared");
}

export async function answerBox(app, key) {
  const id = await questionBox(app);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  await sleep(200);
  execFileSync("xdotool", ["key", "--window", id, key]);
}

// Types into a file dialog as a user does: focus, Ctrl+L or select all, the path, Enter.
export async function chooseInDialog(app, title, path, { location = true } = {}) {
  const id = await questionBox(app, 8000, title);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  await sleep(500);
  if (path === null) {
    execFileSync("xdotool", ["key", "Escape"]);
    return;
  }
  // Typing a leading "/" into the open dialog opens its location entry too, but
  // the first keys can land before the entry has focus; Ctrl+L opens it at once.
  if (location) {
    execFileSync("xdotool", ["key", "ctrl+l"]);
    await sleep(400);
  }
  execFileSync("xdotool", ["key", "ctrl+a"]);
  await sleep(200);
  execFileSync("xdotool", ["type", "--delay", "20", path]);
  await sleep(800);
  execFileSync("xdotool", ["key", "Return"]);
  // A completion popup of the location entry can take the first Return.
  for (let i = 0; i < 2; i++) {
    await sleep(1000);
    const still = spawnSync("xdotool", ["search", "--onlyvisible", "--name", title], { encoding: "utf8" }).stdout.trim();
    if (!still) return;
    execFileSync("xdotool", ["windowfocus", "--sync", still.split("\n")[0]]);
    execFileSync("xdotool", ["key", "Return"]);
  }
}

// One WebKitWebDriver and one session of the program on a given home.
export class App {
  constructor(home) {
    this.home = home;
    this.driver = null;
    this.driverProc = null;
    this.pid = 0;
    this.extraDrivers = [];
    this.log = join(home.root, `driver-${Date.now()}.log`);
  }

  // program: another copy of the program (an installed one) instead of the build's.
  async start({ args = [], cwd = this.home.docs, program = binary } = {}) {
    await this.home.startBus();
    const port = await freePort();
    const fd = openSync(this.log, "a");
    try {
      this.driverProc = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
        env: this.home.env,
        cwd,
        stdio: ["ignore", fd, fd],
      });
    } finally {
      closeSync(fd);
    }
    live.add(this.driverProc.pid);
    trace("driver", this.driverProc.pid, "port", port);
    await this.waitDriver(port);
    trace("driver listening");
    const caps = {
      browserName: "folioquill",
      "webkitgtk:browserOptions": { binary: program, args },
    };
    const building = new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(caps).build();
    this.driver = await withTimeout(building, 60000, "starting the session");
    [this.pid] = childrenOf(this.driverProc.pid);
    if (this.pid) live.add(this.pid);
    trace("session", this.pid);
    await this.driver.manage().setTimeouts({ script: 20000 });
    await this.waitReady();
    trace("page ready");
    return this;
  }

  async waitDriver(port) {
    const end = Date.now() + 15000;
    while (Date.now() < end) {
      if (this.driverProc.exitCode !== null) break;
      try {
        const r = await fetch(`http://127.0.0.1:${port}/status`);
        if (r.ok) return;
      } catch {
        // not listening yet
      }
      await sleep(50);
    }
    throw new Error("WebKitWebDriver did not start:\n" + this.driverLog());
  }

  driverLog() {
    try {
      return readFileSync(this.log, "utf8");
    } catch {
      return "";
    }
  }

  // WebKitWebDriver drops its session when the web process dies. A second
  // driver joins the running program through the inspector address the
  // first one gave it, and its session replaces the lost one.
  async reattach() {
    const env = readFileSync(`/proc/${this.pid}/environ`, "utf8").split("\0");
    const target = (env.find((e) => e.startsWith("WEBKIT_INSPECTOR_SERVER=")) || "").split("=")[1];
    if (!target) throw new Error("the program has no inspector address");
    const port = await freePort();
    const fd = openSync(this.log, "a");
    let proc;
    try {
      proc = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1", `--target=${target}`], {
        env: this.home.env,
        stdio: ["ignore", fd, fd],
      });
    } finally {
      closeSync(fd);
    }
    live.add(proc.pid);
    this.extraDrivers.push(proc);
    const saved = this.driverProc;
    this.driverProc = proc;
    try {
      await this.waitDriver(port);
    } finally {
      this.driverProc = saved;
    }
    const caps = { browserName: "folioquill", "webkitgtk:browserOptions": {} };
    const building = new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(caps).build();
    this.driver = await withTimeout(building, 30000, "joining the program");
    await this.driver.manage().setTimeouts({ script: 20000 });
  }

  // The page's start sequence marks the body once the documents are open.
  async waitReady(timeout = 20000) {
    await this.driver.wait(
      () => this.driver.executeScript("return !!document.body && document.body.dataset.ready === '1'"),
      timeout,
      "the page's start sequence did not finish",
    );
  }

  // Waits until a page expression is truthy and answers its value.
  async until(expr, what, timeout = 10000) {
    let last;
    await this.driver
      .wait(async () => (last = await this.run(`return (${expr})`)), timeout)
      .catch(() => {
        throw new Error(what + "; last: " + JSON.stringify(last));
      });
    return last;
  }

  // Runs a function body in the page and answers its result.
  run(body, ...args) {
    return this.driver.executeScript(body, ...args);
  }

  // Awaits an async function body in the page. A rejection comes back as
  // { thrown } because a bare string rejection cannot cross WebDriver.
  async runAsync(body, ...args) {
    const r = await this.driver.executeAsyncScript(
      // an arrow function sees the caller's arguments, so the body reads arguments[0]...
      `const done = arguments[arguments.length - 1];
       (async () => { ${body} })().then(
         (value) => done({ value: value === undefined ? null : value }),
         (e) => done({ thrown: e && e.message !== undefined ? "Error: " + e.message : String(e) }));`,
      ...args,
    );
    if (r && "thrown" in r) throw new Error("page script failed: " + r.thrown);
    return r.value;
  }

  // Calls a host function with exactly these arguments and answers
  // { ok, value } or { ok: false, error, type, hasMessage }.
  call(name, ...args) {
    return this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const name = arguments[0], args = arguments[1];
       let p;
       try { p = window[name].apply(window, args); } catch (e) { done({ ok: false, error: "threw: " + e, type: "throw" }); return; }
       Promise.resolve(p).then(
         (v) => done({ ok: true, value: v === undefined ? null : v }),
         (e) => done({ ok: false, type: typeof e, hasMessage: e !== null && typeof e === "object" && "message" in e,
                       error: typeof e === "string" ? e : String(e && e.message !== undefined ? e.message : e) }));`,
      name,
      args,
    );
  }

  // The tab bar as the page shows it.
  tabs() {
    return this.run(`return Array.from(document.querySelectorAll("#tabbar .tab")).map((b) => ({
      name: b.querySelector(".nm").textContent, path: b.title, active: b.classList.contains("active") }));`);
  }

  async activeName() {
    const t = (await this.tabs()).find((x) => x.active);
    return t ? t.name : null;
  }

  // Presses a key with modifiers held, as a user does.
  async press(key, ...modifiers) {
    let a = this.driver.actions();
    for (const m of modifiers) a = a.keyDown(m);
    a = a.keyDown(key).keyUp(key);
    for (const m of [...modifiers].reverse()) a = a.keyUp(m);
    await a.perform();
  }

  // The title of the program's native window, as the window manager sees it.
  windowTitle() {
    const ids = spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(this.pid)], { encoding: "utf8" });
    const id = ids.stdout.trim().split("\n")[0];
    if (!id) throw new Error("no window of pid " + this.pid);
    return execFileSync("xdotool", ["getwindowname", id], { encoding: "utf8" }).replace(/\n$/, "");
  }

  // The native title follows the page's lkSetTitle, which nobody awaits.
  async waitWindowTitle(expected, timeout = 5000) {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
      // The window may not be mapped yet on a busy machine.
      try {
        last = this.windowTitle();
      } catch (e) {
        last = String(e.message);
      }
      if (last === expected) return last;
      await sleep(50);
    }
    return last;
  }

  // Ends the session; the program must end with it. Whatever is still
  // running afterwards is ended by its pid.
  // Ends the program and its session. By default the program leaves the way a
  // logout ends it (SIGTERM: its own leaving step) before the session ends:
  // the session's end closes the window through WebKit, which answers a
  // second close with "no such window" while the program still takes the
  // page's text, and then kills the program. bySession: the session's end alone.
  async quit({ bySession = false } = {}) {
    let error = null;
    const i = this.home.apps.indexOf(this);
    if (i >= 0) this.home.apps.splice(i, 1);
    // The driver, the program and WebKit's helper processes, found before
    // anything ends, since helpers lose their parent when the program goes.
    const tree = this.driverProc ? descendantsOf(this.driverProc.pid) : [];
    let left = null;
    if (!bySession && this.pid && alive(this.pid)) {
      trace("leave", this.pid);
      process.kill(this.pid, "SIGTERM");
      left = await waitGone(this.pid, 5000);
    }
    if (this.driver) {
      trace("quit", this.pid);
      try {
        await withTimeout(this.driver.quit(), 20000, "ending the session");
      } catch (e) {
        // a session whose program has left may answer anything
        if (left === null) error = e;
      }
      this.driver = null;
    }
    const endedByItself = left ?? (this.pid ? await waitGone(this.pid, 5000) : true);
    for (const pid of tree) {
      if (!(await waitGone(pid, 3000))) await stop(pid);
      live.delete(pid);
    }
    for (const proc of [this.driverProc, ...this.extraDrivers.splice(0)]) {
      if (!proc) continue;
      await stop(proc.pid);
      live.delete(proc.pid);
    }
    this.driverProc = null;
    trace("quit done", endedByItself);
    return { error, endedByItself };
  }
}

// Starts the program on a home and waits for its page.
export async function launch(home, options = {}) {
  if (!existsSync(binary)) throw new Error(`no program at ${binary}: build it, or set FOLIOQUILL_BINARY`);
  const app = new App(home);
  home.apps.push(app);
  try {
    await app.start(options);
  } catch (e) {
    const log = app.driverLog();
    await app.quit();
    if (log) e.message += "\n--- driver and program output ---\n" + log;
    throw e;
  }
  return app;
}

// Runs the program without a window: no display, no automation.
// A later start of the program naming paths, as a user's second command: the
// running window is handed them, and so may open them; the start ends.
export function startAgain(home, paths) {
  const r = spawnSync(binary, paths, { env: home.env, cwd: home.docs, encoding: "utf8", timeout: 20000 });
  if (r.status !== 0) throw new Error(`the later start ended with ${r.status ?? r.signal}: ${r.stderr}`);
}

export function runPlain(home, args, { env = {} } = {}) {
  const e = { ...home.env, ...env };
  delete e.DISPLAY;
  delete e.WAYLAND_DISPLAY;
  delete e.FOLIOQUILL_AUTOMATION;
  return spawnSync(binary, args, { env: e, cwd: home.docs, encoding: "utf8", timeout: 20000 });
}

export { sleep, alive };
