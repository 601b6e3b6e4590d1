// Language detection of .txt files: the page's way (in a worker of its own,
// ended at the time budget: the grammars tried on the first lines, then
// highlight.js's automatic detection over those left, its answer accepted by
// the page's rule) against highlight.js's own detection over the detection
// list called directly on the same sample, as the page once did on its
// thread. Both in Node, on typical .txt files and the 30 KB file of
// repeated words that held the window for tens of seconds. Per file: the
// medians of the rounds, the ratio page way / highlight.js, and the answers.
// The page way's time includes handing the sample to the worker and back.
// Run: node bench/detect.mjs   (ROUNDS=n for more rounds)
import { readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { runInNewContext } from "node:vm";
import { Worker } from "node:worker_threads";
import { fileURLToPath } from "node:url";
import { DETECT_LANGS, DETECT_BUDGET, detectSample, acceptDetection, detectIn } from "../ui/src/core/code.js";

const rounds = Number(process.env.ROUNDS || 3);
const dir = fileURLToPath(new URL("../ui/node_modules/@highlightjs/cdn-assets/", import.meta.url));
const grammars = ["powershell", "dart", "dos", "groovy", "properties"];
const librarySource = [readFileSync(dir + "highlight.min.js", "utf8"), ...grammars.map((g) => readFileSync(dir + `languages/${g}.min.js`, "utf8"))];

const hljs = (() => {
  const ctx = {};
  for (const [i, part] of librarySource.entries()) runInNewContext(part + (i === 0 ? "\nthis.hljs = hljs;" : ""), ctx);
  return ctx.hljs;
})();

// The page's detection worker (colour.js), with Node's message port in place
// of the page's: the grammars built before it counts as ready.
const workerCode = `
  const { parentPort, workerData } = require("node:worker_threads");
  const vm = require("node:vm");
  const ctx = {};
  workerData.forEach((part, i) => vm.runInNewContext(part + (i === 0 ? "\\nthis.hljs = hljs;" : ""), ctx));
  const detect = ${detectIn.toString()};
  const langs = ${JSON.stringify(DETECT_LANGS)};
  try { detect(ctx.hljs, "let x = 1; // warm up\\n".repeat(4), langs); } catch {}
  parentPort.on("message", ({ id, sample }) => {
    let r = null;
    try { r = detect(ctx.hljs, String(sample), langs); } catch {}
    parentPort.postMessage({ id, language: (r && r.language) || "", relevance: (r && Number(r.relevance)) || 0 });
  });
  parentPort.postMessage({ ready: true });`;

let worker = null;
function startWorker() {
  const w = new Worker(workerCode, { eval: true, workerData: librarySource });
  return new Promise((resolve) => w.once("message", () => resolve(w)));
}

// One sample the page's way: the answer and the time from handing it over.
async function pageWay(text) {
  const sample = detectSample(text);
  if (!sample) return { lang: "", ms: 0 };
  if (!worker) worker = await startWorker();
  const w = worker;
  const t0 = performance.now();
  const lang = await new Promise((resolve) => {
    const timer = setTimeout(() => {
      worker = null;
      w.terminate();
      resolve("(over budget)");
    }, DETECT_BUDGET);
    w.once("message", (r) => {
      clearTimeout(timer);
      resolve(acceptDetection(r, sample.length) || "(none)");
    });
    w.postMessage({ id: 1, sample });
  });
  return { lang, ms: performance.now() - t0 };
}

function libraryWay(text) {
  const sample = String(text).slice(0, 20000);
  const t0 = performance.now();
  const r = hljs.highlightAuto(sample, DETECT_LANGS.slice());
  return { lang: acceptDetection(r, sample.length) || "(none)", ms: performance.now() - t0 };
}

const PY = Array.from({ length: 60 }, (_, i) =>
  `def step_${i}(values, limit=${i}):\n    """Keep what is under the limit."""\n    out = [v for v in values if v < limit]\n    return sorted(out)\n`,
).join("\n");
const files = [
  ["letter (prose, 4 KB)", "Dear team,\n\nthank you for the careful work on the release. We meet on Thursday to go through the notes.\n".repeat(40)],
  ["log (25 KB)", Array.from({ length: 300 }, (_, i) => `2026-12-16 20:${String(i % 60).padStart(2, "0")}:01 INFO worker[${i}] handled request /api/v1/items?id=${i} in ${i * 3} ms`).join("\n")],
  ["list of names (3 KB)", Array.from({ length: 200 }, (_, i) => `Name ${i}, Street ${i}`).join("\n")],
  ["Python program (8 KB)", PY],
  ["JavaScript program (14 KB)", readFileSync(new URL("../ui/src/features/editor/editor.js", import.meta.url), "utf8").slice(0, 14000)],
  ["repeated words (30 KB)", ("word ".repeat(12) + "\n").repeat(500)],
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`detection, ${rounds} rounds, medians; budget ${DETECT_BUDGET} ms; 1-minute load average ${loadavg()[0].toFixed(2)}`);
for (const [name, text] of files) {
  const page = [];
  const lib = [];
  let answers = null;
  for (let i = 0; i < rounds; i++) {
    // the two take turns at going first
    const first = i % 2 ? libraryWay(text) : await pageWay(text);
    const second = i % 2 ? await pageWay(text) : libraryWay(text);
    const [p, l] = i % 2 ? [second, first] : [first, second];
    page.push(p.ms);
    lib.push(l.ms);
    answers = `${p.lang} / ${l.lang}`;
  }
  const [pm, lm] = [median(page), median(lib)];
  console.log(`  ${name.padEnd(28)} page way ${pm.toFixed(0).padStart(6)} ms, highlight.js ${lm.toFixed(0).padStart(6)} ms, ratio ${(pm / lm).toFixed(2)}  (${answers})`);
}
if (worker) await worker.terminate();
console.log(`1-minute load average at the end ${loadavg()[0].toFixed(2)}`);
