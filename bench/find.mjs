// Find in document: the search of a common word in a 5 MB rendered Markdown
// document (5,000 matches found and counted, those on and near the screen
// painted, the first one current and scrolled to), against a bare walk of
// the same element's text nodes with indexOf that finds the same occurrences
// without marking them. The time until the next frame is drawn is printed
// too. Goal: at most 3x.
// Run under a display: xvfb-run -a node bench/find.mjs [build/folioquill]
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join, resolve } from "node:path";
import { homeEnv, makeHome, openSession, removeHome } from "./webdriver_session.mjs";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
const rounds = Number(process.env.ROUNDS || 7);

const home = makeHome();
// about 5 MB in some 5,000 paragraphs with a little inline markup and a
// heading now and then; the word once in each paragraph, so that the 5,000
// marks spread over the whole document
const parts = [];
let size = 0;
for (let i = 0; size < 5 * 1024 * 1024; i++) {
  const word = i % 2 === 0 ? "Lantern" : "lantern";
  const p =
    (i % 10 === 0 ? `## Section ${i / 10}\n\n` : "") +
    `The ${word} stood on the **table** while people talked about ` +
    "the weather, the harvest and the roads; ".repeat(24) +
    `and \`item ${i}\` closed it.\n\n`;
  parts.push(p);
  size += p.length;
}
// The host renders a document this large past its deadline on a busy
// machine, so the bench renders it through lkRender in pieces of about 1 MB
// and puts the pieces together into the article of a small open document.
const doc = join(home, "small.md");
writeFileSync(doc, "# Small\n");
const chunks = [];
for (let i = 0; i < parts.length; i += Math.ceil(parts.length / 5)) chunks.push(parts.slice(i, i + Math.ceil(parts.length / 5)).join(""));

const s = await openSession({ binary, args: [doc], env: homeEnv(home), browserName: "folioquill" });
try {
  await s.driver.manage().setTimeouts({ script: 120000 });
  await s.driver.wait(() => s.driver.executeScript("return document.body.dataset.ready === '1'"), 120000);
  const shown = await s.driver.executeAsyncScript(
    `const [chunks, path, done] = arguments;
     (async () => {
       const html = [];
       for (const c of chunks) html.push(await lkRender(c, path));
       const a = document.querySelector(".pane.active article.doc");
       a.innerHTML = html.join("");
       done(a.querySelectorAll("h2").length > 0 ? "ok" : "no headings");
     })().catch((e) => done(String(e && e.message !== undefined ? e.message : e)));`,
    chunks,
    doc,
  );
  if (shown !== "ok") throw new Error("the document did not render: " + shown);
  // Each side is one synchronous script; the page paints between them.
  await s.driver.executeScript(
    `document.dispatchEvent(new KeyboardEvent("keydown", { key: "f", ctrlKey: true, bubbles: true }));
     const pane = document.querySelector(".pane.active");
     const input = pane.querySelector(".findbar input");
     const root = pane.querySelector("article.doc");
     window.__find = (q) => { input.value = q; input.dispatchEvent(new Event("input")); };
     // the matches painted are ranges in the "fm" highlight, the current one in "fm-cur"
     const painted = (name) => Array.from(CSS.highlights.get(name) || []).filter((r) => root.contains(r.startContainer)).length;
     window.__one = () => { const t = performance.now(); window.__find("lantern"); const d = performance.now() - t;
       const label = pane.querySelector(".findbar .cnt").textContent;
       return { d, marks: Number(label.replace(/^.* of /, "")), painted: painted("fm"), current: painted("fm-cur"), label }; };
     // the same until the next frame is drawn, so that painting the matches is seen too
     window.__oneFrame = (done) => { const t = performance.now(); window.__find("lantern");
       requestAnimationFrame(() => setTimeout(() => done(performance.now() - t), 0)); };
     window.__two = () => { const t = performance.now();
       const w = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
       let n = 0;
       for (let x = w.nextNode(); x && n < 5000; x = w.nextNode()) {
         const low = x.data.toLowerCase();
         for (let j = low.indexOf("lantern"); j !== -1 && n < 5000; j = low.indexOf("lantern", j + 7)) n++;
       }
       return { d: performance.now() - t, found: n }; };`,
  );
  const pause = () => new Promise((r) => setTimeout(r, 200));
  // WebKitWebDriver now and then drops a long script; one more try is enough
  const run = (script) =>
    s.driver.executeScript(script).catch((e) => {
      console.error("retrying after:", e.name, e.message);
      return s.driver.executeScript(script);
    });
  const findTimes = [];
  const frameTimes = [];
  const bareTimes = [];
  let one;
  let two;
  for (let i = 0; i < rounds; i++) {
    await run(`window.__find("")`);
    await pause();
    const runOne = async () => {
      one = await run(`window.__find(""); return window.__one()`);
      findTimes.push(one.d);
      await run(`window.__find("")`);
      await pause();
      frameTimes.push(await s.driver.executeAsyncScript(`window.__oneFrame(arguments[0])`));
      await run(`window.__find("")`);
      await pause();
    };
    const runTwo = async () => {
      two = await run(`return window.__two()`);
      bareTimes.push(two.d);
      await pause();
    };
    // in turns, so neither side always follows the other
    if (i % 2) {
      await runOne();
      await runTwo();
    } else {
      await runTwo();
      await runOne();
    }
  }
  const chars = await s.driver.executeScript(`return document.querySelector(".pane.active article.doc").textContent.length`);
  const median = (v) => [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)];
  if (one.current !== 1 || !(one.painted > 0)) throw new Error("the matches were not painted: " + JSON.stringify(one));
  const r = { find: median(findTimes), frame: median(frameTimes), bare: median(bareTimes), marks: one.marks, painted: one.painted, label: one.label, found: two.found, chars };
  console.log(
    `find of a common word in ${(r.chars / 1048576).toFixed(1)} M characters of rendered Markdown: ${r.find.toFixed(1)} ms for ${r.marks} matches (${r.label}, ${r.painted} near the screen painted), ` +
      `bare text-node walk with indexOf finding ${r.found}: ${r.bare.toFixed(1)} ms, ratio ${(r.find / r.bare).toFixed(2)}x (goal <= 3x); ` +
      `find until the next frame is drawn ${r.frame.toFixed(1)} ms; 1-minute load average ${loadavg()[0].toFixed(2)}`,
  );
} finally {
  await s.close();
  removeHome(home);
}
