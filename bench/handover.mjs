// A later start handing its files to the running window.
//   hand-over: wall time of `folioquill a.md b.md` from exec to exit while a
//     window runs, against `folioquill -quiet -help` (same binary, no window).
//   files reach tabs: from that exec until both tabs are open in the running
//     window, against the page's own openPaths with the same two files.
// Run under a display: xvfb-run -a node bench/handover.mjs [build/folioquill]
import { spawn } from "node:child_process";
import { writeFileSync, mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { homeEnv, makeHome, openSession, removeHome } from "./webdriver_session.mjs";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
const rounds = Number(process.env.ROUNDS || 15);

function run(args, env) {
  return new Promise((resolveRun, reject) => {
    const started = performance.now();
    const child = spawn(binary, args, { env, stdio: "ignore" });
    child.on("error", reject);
    child.on("exit", (code) => {
      if (code !== 0) reject(new Error(`${args.join(" ")} exited with ${code}`));
      else resolveRun({ started, ended: performance.now() });
    });
  });
}

const home = makeHome();
const env = homeEnv(home);
const docs = join(home, "docs");
mkdirSync(docs);
const files = ["a.md", "b.md"].map((n) => {
  const p = join(docs, n);
  writeFileSync(p, `# ${n}\n\n` + "Some *text*.\n\n".repeat(100));
  return p;
});

const s = await openSession({ binary, env, browserName: "folioquill" });
const driver = s.driver;
const tabCount = () => driver.executeScript("return document.querySelectorAll('.tab').length");
async function waitTabs(n) {
  while ((await tabCount()) !== n) await new Promise((r) => setTimeout(r, 2));
  return performance.now();
}
async function closeAll() {
  while ((await tabCount()) !== 0) {
    await driver.executeScript("window.lk.closeActive()");
    await new Promise((r) => setTimeout(r, 5));
  }
}
await driver.wait(async () => driver.executeScript("return document.body.dataset.ready === '1'"), 20000);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const handOver = [];
const help = [];
const reachViaStart = [];
const reachViaPage = [];
// Warm both paths once.
await run(files, env);
await waitTabs(2);
await closeAll();
await run(["-quiet", "-help"], env);

for (let i = 0; i < rounds; i++) {
  const { started, ended } = await run(files, env);
  handOver.push(ended - started);
  reachViaStart.push((await waitTabs(2)) - started);
  await closeAll();

  const h = await run(["-quiet", "-help"], env);
  help.push(h.ended - h.started);

  const t0 = performance.now();
  await driver.executeScript("window.lk.openPaths(arguments[0])", files);
  reachViaPage.push((await waitTabs(2)) - t0);
  await closeAll();
}
await s.close();
removeHome(home);

const a = median(handOver);
const b = median(help);
console.log(`hand-over of two files: ${a.toFixed(1)} ms (median of ${rounds}); -help: ${b.toFixed(1)} ms`);
console.log(`ratio hand-over / -help: ${(a / b).toFixed(2)} (goal: at most 2)`);
const c = median(reachViaStart);
const d = median(reachViaPage);
console.log(`files reach tabs: from a later start ${c.toFixed(1)} ms, from the page's openPaths ${d.toFixed(1)} ms`);
console.log(`ratio later start / openPaths: ${(c / d).toFixed(2)}`);
