// Runs a program on a document the way the screen benchmarks do: a fresh
// home, its own D-Bus session, the screen grabbed every 50 ms; "shown" is the
// last change before the screen stays still. Steps can act on the window
// afterwards (keys through xdotool) and be measured the same way.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const root = new URL("..", import.meta.url).pathname;
export const benchDir = join(root, "build/bench");
const watcher = join(benchDir, "screen_watch");

export function needWatcher() {
  if (!process.env.DISPLAY) throw new Error("run under a display: xvfb-run -a -s \"-screen 0 1600x1000x24\" node bench/...");
  if (!existsSync(watcher)) throw new Error("run bash bench/first_paint_setup.sh first");
}

// Whether a program is on PATH; a missing reference is skipped with a word.
export function have(program) {
  if (program.startsWith("/")) return existsSync(program);
  return spawnSync("sh", ["-c", `command -v ${program}`]).status === 0;
}

export function freshHome() {
  const home = mkdtempSync(join(tmpdir(), "fq-paint-"));
  for (const d of ["config", "data", "cache", "runtime"]) mkdirSync(join(home, d), { mode: 0o700 });
  return home;
}

export function homeEnv(home) {
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, "config"), XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"), XDG_RUNTIME_DIR: join(home, "runtime"), NO_AT_BRIDGE: "1", GTK_A11Y: "none",
    // ghostwriter's Chromium-based preview refuses to start as root otherwise
    QTWEBENGINE_CHROMIUM_FLAGS: "--no-sandbox" };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  return env;
}

// Every process below pid, with its name.
function tree(pid) {
  const kids = new Map();
  for (const d of readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      const name = stat.slice(stat.indexOf("(") + 1, close);
      const ppid = Number(stat.slice(close + 2).split(" ")[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push({ pid: Number(d), name });
    } catch {}
  }
  const out = [];
  const walk = (p) => {
    for (const k of kids.get(p) || []) {
      out.push(k);
      walk(k.pid);
    }
  };
  walk(pid);
  return out;
}

// PSS and USS in KiB over the tree, without the D-Bus session that every
// program gets alike.
export function memory(pid) {
  let pss = 0;
  let uss = 0;
  const each = [];
  for (const p of tree(pid)) {
    if (p.name.startsWith("dbus-")) continue;
    try {
      const rollup = readFileSync(`/proc/${p.pid}/smaps_rollup`, "utf8");
      const field = (k) => Number((rollup.match(new RegExp(`^${k}:\\s+(\\d+)`, "m")) || [0, 0])[1]);
      const u = field("Private_Clean") + field("Private_Dirty");
      pss += field("Pss");
      uss += u;
      each.push(`${p.name} ${(u / 1024).toFixed(0)}`);
    } catch {}
  }
  return { pss, uss, each };
}

// Resolves with the watcher's changes ([ms, pixels]) once the screen has
// been still for stillMs after its first change, or after maxMs.
export function watch({ stillMs, maxMs = 45000, frameDir = null }) {
  const args = [String(stillMs), String(maxMs)];
  if (frameDir) args.push(frameDir);
  const child = spawn(watcher, args, { stdio: ["ignore", "pipe", "inherit"] });
  let text = "";
  child.stdout.on("data", (d) => (text += d));
  return new Promise((res) =>
    child.on("exit", () => res([...text.matchAll(/^change (\d+) (\d+)/gm)].map((m) => [Number(m[1]), Number(m[2])]))),
  );
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The largest window shown: the program's main window (no window manager
// here, so the X focus follows the pointer; it goes to that window's middle).
function mainWindow() {
  const ids = spawnSync("xdotool", ["search", "--onlyvisible", "--class", "."], { encoding: "utf8" }).stdout.split("\n").filter(Boolean);
  let best = null;
  for (const id of ids) {
    const g = spawnSync("xdotool", ["getwindowgeometry", "--shell", id], { encoding: "utf8" }).stdout;
    const num = (k) => Number((g.match(new RegExp(`^${k}=(\\d+)`, "m")) || [0, 0])[1]);
    const area = num("WIDTH") * num("HEIGHT");
    if (!best || area > best.area) best = { id, area, w: num("WIDTH"), h: num("HEIGHT") };
  }
  return best;
}

// Keys to the program's main window.
export function keys(list, { delay = 30, repeat = 1 } = {}) {
  const w = mainWindow();
  const to = w ? ["mousemove", "--window", w.id, String(Math.floor(w.w / 2)), String(Math.floor(w.h / 2)), "windowfocus", w.id] : [];
  const r = spawnSync("xdotool", [...to, "key", "--delay", String(delay), "--repeat", String(repeat), ...list]);
  if (r.status !== 0) throw new Error("xdotool failed: " + r.stderr);
}

export function type(text) {
  spawnSync("xdotool", ["type", "--delay", "40", text]);
}

// Starts argv, waits until it is shown and still, measures; then each step
// (an async function given the child) is run while the screen is watched,
// and measured once still again. Returns { first, shown, uss, pss, each,
// steps: [{ label, ms, uss, pss, each }] } with times in ms and memory in KiB.
export async function runWatched(argv, { setup, steps = [], stillMs = 5000, maxMs = 45000, frameDir = null } = {}) {
  const home = freshHome();
  if (setup) setup(home);
  if (frameDir) mkdirSync(frameDir, { recursive: true });
  const watched = watch({ stillMs, maxMs, frameDir });
  await sleep(150); // the watcher's first frame is the empty screen
  const t0 = Date.now();
  const child = spawn("dbus-run-session", ["--", ...argv], { env: homeEnv(home), stdio: "ignore", detached: true });
  const found = await watched;
  const changes = found.map(([t]) => t);
  const tail = found.slice(-3).map(([t, px]) => `${t - t0}:${px}`).join(" ");
  const result = {
    first: changes.length ? changes[0] - t0 : NaN,
    shown: changes.length ? changes[changes.length - 1] - t0 : NaN,
    ...memory(child.pid),
    tail,
    steps: [],
  };
  for (const [label, act, stepMax = 30000] of steps) {
    const w = watch({ stillMs, maxMs: stepMax });
    await sleep(150);
    const s0 = Date.now();
    await act(child);
    const c = await w;
    const m = memory(child.pid);
    result.steps.push({ label, ms: c.length ? c[c.length - 1][0] - s0 : NaN, uss: m.uss, pss: m.pss, each: m.each });
  }
  try {
    process.kill(-child.pid, "SIGTERM");
  } catch {}
  await Promise.race([new Promise((r) => child.on("exit", r)), sleep(5000)]);
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {}
  await sleep(300);
  rmSync(home, { recursive: true, force: true });
  return result;
}

// A home whose saved state reopens these tabs.
export function restoreTabs(paths) {
  return (home) => {
    const cfg = join(home, "config", "Folioquill");
    mkdirSync(cfg, { recursive: true });
    writeFileSync(join(cfg, "state.json"), JSON.stringify({ tabs: paths, active: 0 }));
  };
}

export const median = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};

// The exponent b of y = a * x^b fitted to the points by least squares on logs.
export function exponent(xs, ys) {
  const pts = xs.map((x, i) => [Math.log(x), Math.log(ys[i])]).filter(([a, b]) => Number.isFinite(a) && Number.isFinite(b));
  if (pts.length < 2) return NaN;
  const mx = pts.reduce((s, p) => s + p[0], 0) / pts.length;
  const my = pts.reduce((s, p) => s + p[1], 0) / pts.length;
  let num = 0;
  let den = 0;
  for (const [x, y] of pts) {
    num += (x - mx) * (y - my);
    den += (x - mx) ** 2;
  }
  return den ? num / den : NaN;
}
