// The sidebar tree of a folder of 1,000, 10,000 and 100,000 documents: the
// time from the folder button to the open document's row drawn, and what the
// program (host and web process, USS) holds more once it shows. Each size is
// put against the 1,000-entry run of the same script, with the fitted
// exponent (1 is linear). Needs an X display: xvfb-run -a node bench/folder_tree.mjs
import { writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { Home, launch } from "../tests/e2e/harness.mjs";
import { treeUss } from "./process_memory.mjs";

const SIZES = [1000, 10000, 100000];
const name = (i) => `f${String(i).padStart(6, "0")}.md`;


async function measure(n) {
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
      return { n, shown: r.shown, worst: r.worst, uss: treeUss(app.pid, { withRoot: true }) - before };
    } finally {
      await app.quit();
    }
  } finally {
    await home.cleanup();
  }
}

const load = () => execFileSync("uptime", { encoding: "utf8" }).trim();
console.log("load before:", load());
const runs = [];
for (const n of SIZES) {
  const r = await measure(n);
  runs.push(r);
  console.log(`${String(n).padStart(7)} entries: shown in ${r.shown.toFixed(0)} ms (worst frame gap ${r.worst.toFixed(0)} ms), +${r.uss.toFixed(1)} MiB USS`);
}
const ref = runs[0];
for (const r of runs.slice(1)) {
  const k = Math.log(r.n / ref.n);
  const usedRef = Math.max(ref.uss, 0.1);
  console.log(
    `${r.n} vs ${ref.n}: time x${(r.shown / ref.shown).toFixed(1)} (exponent ${(Math.log(r.shown / ref.shown) / k).toFixed(2)}), ` +
      `memory x${(Math.max(r.uss, 0.1) / usedRef).toFixed(1)} (exponent ${(Math.log(Math.max(r.uss, 0.1) / usedRef) / k).toFixed(2)})`,
  );
}
console.log("load after:", load());
