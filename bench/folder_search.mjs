// Folder search from the sidebar: from the keystroke that completes the
// query to the results drawn (the answer laid out and painted), in a folder
// of 20,000 documents, against lkSearch alone on the same folder and query
// in the same page. The page waits for 300 ms of quiet by design before it
// asks; both ratios are printed, with and without that wait. lkSearch's own
// time changes by a quarter from one call to the next on a busy machine, so
// each round pairs one search from the box with one alone, the sides taking
// turns at going first, and the figure is the median of the rounds' ratios.
// Goal: at most 1.2x.
// Run under a display: xvfb-run -a node bench/folder_search.mjs [build/folioquill]
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { homeEnv, makeHome, openSession, removeHome } from "./webdriver_session.mjs";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
const rounds = Number(process.env.ROUNDS || 9);
const QUIET = 300;

const home = makeHome();
const root = join(home, "notes");
// 20,000 small documents in 200 folders; the query is on one line in one
// file of 500, so the walk looks at every file and the answer has 40 hits
for (let d = 0; d < 200; d++) {
  const dir = join(root, `folder-${String(d).padStart(3, "0")}`);
  mkdirSync(dir, { recursive: true });
  for (let f = 0; f < 100; f++) {
    const n = d * 100 + f;
    const body = Array.from({ length: 12 }, (_, i) => `Line ${i} of note ${n}: the weather, the harvest and the roads.`);
    if (n % 500 === 7) body[5] = `Remember the quokka meeting of note ${n}.`;
    writeFileSync(join(dir, `note-${n}.${f % 2 ? "md" : "txt"}`), body.join("\n") + "\n");
  }
}

const s = await openSession({ binary, args: [root], env: homeEnv(home), browserName: "folioquill" });
try {
  await s.driver.manage().setTimeouts({ script: 120000 });
  await s.driver.wait(() => s.driver.executeScript("return document.body.dataset.ready === '1' && document.getElementById('folderName').textContent === 'notes'"), 60000);
  const pause = () => new Promise((r) => setTimeout(r, 300));
  // the box's query, typed as its last keystroke, until the answer is painted
  const typed = (q) =>
    s.driver.executeAsyncScript(
      `const [q, done] = arguments;
       const box = document.getElementById("search");
       const results = document.getElementById("results");
       const old = results.firstChild;
       let asked = 0, drawn = 0;
       (async () => {
         const t = performance.now();
         const end = new Promise((resolve) => {
           // the page empties the results just before it asks the host, and
           // fills and shows them with the answer in one task; the observer
           // hears that at the end of the task, and the rows are on screen
           // once the next frame is drawn (after its animation callbacks)
           const obs = new MutationObserver(() => {
             if (!results.firstChild && !asked) asked = performance.now();
             else if (results.firstChild && results.firstChild !== old && !results.classList.contains("hidden") && !drawn) {
               drawn = performance.now();
               obs.disconnect();
               requestAnimationFrame(() => setTimeout(resolve, 0));
             }
           });
           obs.observe(results, { childList: true, attributes: true, attributeFilter: ["class"] });
         });
         box.value = q;
         box.dispatchEvent(new Event("input"));
         await end;
         done({ ms: performance.now() - t, quiet: asked - t, answer: drawn - asked, hits: results.querySelectorAll(".hit").length });
       })();`,
      q,
    );
  const alone = (q) =>
    s.driver.executeAsyncScript(
      `const [folder, q, done] = arguments;
       (async () => {
         const t = performance.now();
         const r = await lkSearch(folder, q);
         done({ ms: performance.now() - t, hits: r.files.length + r.hits.length });
       })();`,
      root,
      q,
    );
  const clear = async () => {
    await s.driver.executeScript(`const b = document.getElementById("search"); b.value = ""; b.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`);
    await pause();
  };
  const page = [];
  const host = [];
  const parts = [];
  let hits = 0;
  // two warm-up searches fill the file system's cache for both sides
  await alone("quokka");
  await alone("quokka");
  for (let i = 0; i < rounds; i++) {
    // the same query each time; a different case defeats nothing, the host keeps no cache
    const q = i % 2 ? "Quokka" : "quokka";
    if (i % 2) {
      await clear();
      const p = await typed(q);
      page.push(p.ms);
      parts.push(p);
      hits = p.hits;
      host.push((await alone(q)).ms);
    } else {
      host.push((await alone(q)).ms);
      await clear();
      const p = await typed(q);
      page.push(p.ms);
      parts.push(p);
      hits = p.hits;
    }
    await pause();
  }
  const median = (v) => [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)];
  const total = median(page);
  const ref = median(host);
  const after = page.map((ms, i) => (ms - QUIET) / host[i]);
  const whole = page.map((ms, i) => ms / host[i]);
  console.log(
    `folder search of 20,000 documents (${hits} hits drawn, ${rounds} rounds, medians): keystroke to results drawn ${total.toFixed(0)} ms, ` +
      `of which ${QUIET} ms is the designed quiet time; lkSearch alone ${ref.toFixed(0)} ms; ` +
      `ratio after the quiet time ${median(after).toFixed(2)}x (goal <= 1.2x; rounds ${Math.min(...after).toFixed(2)} to ${Math.max(...after).toFixed(2)}; of the medians ${((total - QUIET) / ref).toFixed(2)}x), ` +
      `including it ${median(whole).toFixed(2)}x; ` +
      `measured parts: quiet until asked ${median(parts.map((p) => p.quiet)).toFixed(0)} ms, asked until drawn ${median(parts.map((p) => p.answer)).toFixed(0)} ms, ` +
      `drawn until the next frame ${median(parts.map((p) => p.ms - p.quiet - p.answer)).toFixed(0)} ms`,
  );
} finally {
  await s.close();
  removeHome(home);
}
