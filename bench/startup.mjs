// Start-up: from launching Folioquill to the end of its page's start sequence
// with five restored tabs, against WebKitGTK's MiniBrowser showing an empty page.
// Run under a display: xvfb-run -a node bench/startup.mjs [build/folioquill]
import { writeFileSync, mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { homeEnv, makeHome, openSession, removeHome } from "./webdriver_session.mjs";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const rounds = Number(process.env.ROUNDS || 5);

async function waitFor(driver, script) {
  for (;;) {
    if (await driver.executeScript(script)) return;
    await new Promise((r) => setTimeout(r, 5));
  }
}

async function folioquillOnce() {
  const home = makeHome();
  const docs = join(home, "docs");
  mkdirSync(docs);
  const tabs = [];
  for (let i = 0; i < 5; i++) {
    const p = join(docs, `note${i}.md`);
    writeFileSync(p, `# Note ${i}\n\n` + "Some *text* with a [link](other.md).\n\n".repeat(200));
    tabs.push(p);
  }
  const cfg = join(home, "config", "Folioquill");
  mkdirSync(cfg, { recursive: true });
  writeFileSync(join(cfg, "state.json"), JSON.stringify({ tabs, active: 2 }));
  const s = await openSession({ binary, env: homeEnv(home), browserName: "folioquill" });
  await waitFor(s.driver, "return document.body && document.body.dataset.ready === '1' && document.querySelectorAll('.tab').length >= 5");
  const ms = performance.now() - s.startedAt;
  await s.close();
  removeHome(home);
  return ms;
}

async function miniBrowserOnce() {
  const home = makeHome();
  const s = await openSession({ binary: miniBrowser, args: ["--automation"], env: homeEnv(home), browserName: "MiniBrowser" });
  await s.driver.get("about:blank");
  await waitFor(s.driver, "return document.readyState === 'complete'");
  const ms = performance.now() - s.startedAt;
  await s.close();
  removeHome(home);
  return ms;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ours = [];
const ref = [];
await folioquillOnce(); // warm the file cache for both
await miniBrowserOnce();
for (let i = 0; i < rounds; i++) {
  ours.push(await folioquillOnce());
  ref.push(await miniBrowserOnce());
}
const a = median(ours);
const b = median(ref);
console.log(`folioquill, 5 restored tabs: median ${a.toFixed(0)} ms (${ours.map((x) => x.toFixed(0)).join(", ")})`);
console.log(`MiniBrowser, empty page:     median ${b.toFixed(0)} ms (${ref.map((x) => x.toFixed(0)).join(", ")})`);
console.log(`ratio ${(a / b).toFixed(2)} (goal: at most 1.5)`);
