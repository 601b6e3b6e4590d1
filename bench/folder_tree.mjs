// The sidebar tree of a folder of 1,000, 10,000 and 100,000 documents: the
// time from the folder button to the open document's row drawn, the longest
// gap between frames meanwhile, and what the program (host and web process,
// USS) holds more once it shows. Prints the growth against the 1,000-entry
// run with the fitted exponent (1 is linear; least squares over the sizes).
// With FOLIOQUILL_REFERENCE=<an older build of the program> the same runs
// are made with it too and the ratios to it printed (goal: 100,000 shown in
// at most 1 s, frame gap under 100 ms).
// Needs an X display: xvfb-run -a node bench/folder_tree.mjs
import { writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { treeUss } from "./process_memory.mjs";

const SIZES = [1000, 10000, 100000];
const name = (i) => `f${String(i).padStart(6, "0")}.md`;
const load = () => execFileSync("uptime", { encoding: "utf8" }).trim();

async function measure(n) {
  // the harness picks its program from the environment when loaded
  const { Home, launch } = await import("../tests/e2e/harness.mjs");
  const home = new Home();
  try {
    const big = home.folder("big");
    for (let i = 0; i < n; i++) writeFileSync(join(big, name(i)), "");
    const far = join(big, name(Math.floor(n * 0.77)));
    writeFileSync(far, "# far\n");
    const app = await launch(home, { args: [home.file("small/start.md", "# start\n")] });
    try {
      await app.run(`window.lk.openPaths([arguments[0]])`, far);
      await app.driver.wait(() => app.run(`return !!document.querySelector(".pane.active h1")`), 10000);
      await new Promise((r) => setTimeout(r, 1500));
      const before = treeUss(app.pid, { withRoot: true });
      const r = await app.runAsync(`
        let last = performance.now(), worst = 0, on = true;
        const f = (t) => { worst = Math.max(worst, t - last); last = t; if (on) requestAnimationFrame(f); };
        requestAnimationFrame(f);
        const t0 = performance.now();
        document.getElementById("btn-useFolder").click();
        await new Promise((res) => { const c = () => document.querySelector("#tree .row.active") ? res() : setTimeout(c, 2); c(); });
        const shown = performance.now() - t0;
        await new Promise((res) => setTimeout(res, 200));
        on = false;
        return { shown, worst };`);
      await new Promise((res) => setTimeout(res, 1000));
      return { n, shown: r.shown, worst: r.worst, uss: Math.max(treeUss(app.pid, { withRoot: true }) - before, 0.1) };
    } finally {
      await app.quit();
    }
  } finally {
    await home.cleanup();
  }
}

// The slope of log(y) over log(n).
function exponent(runs, key) {
  const xs = runs.map((r) => Math.log(r.n));
  const ys = runs.map((r) => Math.log(r[key]));
  const mx = xs.reduce((a, b) => a + b) / xs.length;
  const my = ys.reduce((a, b) => a + b) / ys.length;
  let num = 0;
  let den = 0;
  for (let i = 0; i < xs.length; i++) {
    num += (xs[i] - mx) * (ys[i] - my);
    den += (xs[i] - mx) ** 2;
  }
  return num / den;
}

async function measureAll(label) {
  const runs = [];
  for (const n of SIZES) {
    const r = await measure(n);
    runs.push(r);
    console.log(`${label}: ${String(n).padStart(7)} entries shown in ${r.shown.toFixed(0)} ms (worst frame gap ${r.worst.toFixed(0)} ms), +${r.uss.toFixed(1)} MiB USS`);
  }
  const ref = runs[0];
  for (const r of runs.slice(1)) {
    console.log(`${label}: ${r.n} vs ${ref.n}: time x${(r.shown / ref.shown).toFixed(1)}, memory x${(r.uss / ref.uss).toFixed(1)}`);
  }
  console.log(`${label}: fitted exponent: time ${exponent(runs, "shown").toFixed(2)}, memory ${exponent(runs, "uss").toFixed(2)}`);
  return runs;
}

if (process.argv[2] === "--runs") {
  // a child run for the reference program: its figures as JSON
  const runs = [];
  for (const n of SIZES) runs.push(await measure(n));
  console.log(JSON.stringify(runs));
} else {
  console.log("load before:", load());
  const runs = await measureAll("this build");
  const refBinary = process.env.FOLIOQUILL_REFERENCE;
  if (refBinary) {
    const out = execFileSync(process.execPath, [fileURLToPath(import.meta.url), "--runs"], {
      env: { ...process.env, FOLIOQUILL_BINARY: refBinary },
      encoding: "utf8",
      maxBuffer: 1 << 20,
    });
    const ref = JSON.parse(out.trim().split("\n").pop());
    for (const [i, r] of ref.entries()) {
      const now = runs[i];
      console.log(
        `reference ${String(r.n).padStart(7)} entries: shown in ${r.shown.toFixed(0)} ms (worst gap ${r.worst.toFixed(0)} ms), +${r.uss.toFixed(1)} MiB; ` +
          `this build / reference: time ${(now.shown / r.shown).toFixed(2)}, worst gap ${(now.worst / r.worst).toFixed(2)}, memory ${(now.uss / r.uss).toFixed(2)}`,
      );
    }
    console.log(`reference fitted exponent: time ${exponent(ref, "shown").toFixed(2)}, memory ${exponent(ref, "uss").toFixed(2)}`);
  }
  console.log("load after:", load());
}
