// Editing: two figures of the editor, each a ratio against a reference run in
// the same script.
// 1. Live preview: lkRender of a 100 KB Markdown text from the page's call to
//    its answer (page -> host -> render helper -> page), against what a
//    program rendering in its own process would take: the same call's round
//    trip for a code block whose HTML is as long (the bridge's share, with a
//    render that costs little) plus the 100 KB text rendered in a process of
//    its own (bench_render_worker, which links the renderer: the program no
//    longer does), an estimate. Medians. Goal: at most 1.3x.
// 2. Typing latency: in the editor of a 1 MB Markdown document, from a typed
//    character's input event to the next animation frame, with the preview
//    scheduled; against a 1 KB document. Medians. Goal: at most 1.5x.
// Run under a display: xvfb-run -a node bench/editing.mjs [build/folioquill]
import { execFileSync } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { homeEnv, makeHome, openSession, removeHome } from "./webdriver_session.mjs";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
const rounds = Number(process.env.ROUNDS || 15);
const keys = Number(process.env.KEYS || 10);
const typingRounds = Number(process.env.TYPING_ROUNDS || 2);

// Markdown with the usual mix: headings, paragraphs with emphasis and links,
// lists, code and a table, repeated to the size asked.
function markdown(bytes) {
  const block = [
    "## Section {n}",
    "",
    "Some *emphasised* and **strong** text with a [link](https://example.org/{n}) and `code`, then more words to fill the line.",
    "",
    "- first item {n}",
    "- second item with _style_",
    "  - nested item",
    "",
    "```js",
    "const x{n} = {n} * 2;",
    "```",
    "",
    "| a | b | c |",
    "|---|---|---|",
    "| {n} | two | three |",
    "",
  ].join("\n");
  let out = "# Bench document\n\n";
  for (let n = 0; Buffer.byteLength(out) < bytes; n++) out += block.replaceAll("{n}", String(n));
  return out;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const ready = async (driver) => {
  await driver.manage().setTimeouts({ script: 600000 });
  await driver.wait(() => driver.executeScript("return !!document.body && document.body.dataset.ready === '1'"), 30000);
};

// One lkRender from the call to the answer, in milliseconds.
const timeRender = (driver, text, path) =>
  driver.executeAsyncScript(
    `const [text, path, done] = arguments;
     const t = performance.now();
     lkRender(text, path).then(
       (html) => done({ ms: performance.now() - t, length: html.length }),
       (e) => done({ error: "lkRender failed: " + JSON.stringify(String(e && e.message !== undefined ? e.message : e)) }));`,
    text,
    path,
  );

// The in-process time of the same text, from bench_render_worker beside the program.
function inProcessMs(text, path) {
  const tool = join(dirname(binary), "bench", "bench_render_worker");
  if (!existsSync(tool)) return null;
  const file = join(dirname(path), "reference.md");
  writeFileSync(file, text);
  const out = execFileSync(tool, ["--in-process-ms", file], { encoding: "utf8" });
  const ms = Number.parseFloat(out.trim().split("\n").pop());
  return Number.isFinite(ms) ? ms : null;
}

async function previewFigures() {
  const home = makeHome();
  const text = markdown(100 * 1024);
  const path = join(home, "bench.md");
  writeFileSync(path, text);
  const worker = await openSession({ binary, env: homeEnv(home), browserName: "folioquill" });
  try {
    await ready(worker.driver);
    const times = [];
    const trips = [];
    let lengths = new Set();
    // one warm-up round: the helper starts on the first call
    for (let i = -1; i < rounds; i++) {
      const r = await timeRender(worker.driver, text, path);
      if (r.error) throw new Error(r.error);
      lengths.add(r.length);
      const trip = await timeRender(worker.driver, "```\n" + "a".repeat(Math.max(0, r.length - 30)) + "\n```\n", path);
      if (trip.error) throw new Error(trip.error);
      if (i >= 0) times.push(r.ms), trips.push(trip.ms);
    }
    const w = median(times);
    const own = inProcessMs(text, path);
    const p = own === null ? null : own + median(trips);
    console.log(`live preview, lkRender of ${(text.length / 1024).toFixed(0)} KB (${[...lengths][0]} chars of HTML), median of ${rounds}:`);
    if (p === null) {
      console.log(`  through the render helper ${w.toFixed(2)} ms (no bench_render_worker beside the program for the reference)`);
    } else {
      console.log(`  through the render helper ${w.toFixed(2)} ms, estimated in the program ${p.toFixed(2)} ms (round trip ${median(trips).toFixed(2)} + render ${own.toFixed(2)}): ${(w / p).toFixed(2)}x (goal <= 1.3)`);
    }
  } finally {
    await worker.close();
    removeHome(home);
  }
}

// Types keys characters at the end of the active editor, each from its
// input event to the next animation frame, with a pause that lets the
// preview's 350 ms delay run out now and then. The character goes in as the
// browser's own text insertion at the caret, the path a typed key takes.
const timeTyping = (driver, keys) =>
  driver.executeAsyncScript(
    `const [keys, done] = arguments;
     (async () => {
       const ed = window.lk.editor;
       const text = ed.value();
       if (text === null) return done({ error: "no editor" });
       ed.select(text.length);
       const frame = () => new Promise((r) => requestAnimationFrame(r));
       await frame();
       if (!ed.focused()) return done({ error: "the editor has no focus" });
       const times = [];
       for (let i = 0; i < keys; i++) {
         await frame();
         const t = performance.now();
         document.execCommand("insertText", false, "x");
         await frame();
         times.push(performance.now() - t);
         // every tenth key waits past the preview delay, so renders land between keys
         if (i % 10 === 9) await new Promise((r) => setTimeout(r, 500));
       }
       done({ times });
     })();`,
    keys,
  );

async function typingFigures() {
  const home = makeHome();
  const small = join(home, "small.md");
  const large = join(home, "large.md");
  writeFileSync(small, markdown(1024));
  writeFileSync(large, markdown(1024 * 1024));
  const s = await openSession({ binary, env: homeEnv(home), browserName: "folioquill" });
  try {
    await ready(s.driver);
    const open = async (path) => {
      await s.driver.executeScript(`for (const b of document.querySelectorAll("#tabbar .tab .x")) b.click();`);
      await s.driver.executeScript(`window.lk.openPaths([arguments[0]])`, path);
      await s.driver.wait(
        () => s.driver.executeScript(`const b = document.querySelector("#tabbar .tab.active"); return !!b && b.title === arguments[0]`, path),
        30000,
      );
      await s.driver.executeScript(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "e", ctrlKey: true, bubbles: true }))`);
      // CodeMirror's own script comes with the first editor: its element, not the stand-in
      await s.driver.wait(
        () => s.driver.executeScript(`return window.lk.editor.value() !== null && !!document.querySelector(".pane.active .editor .cm-content")`),
        10000,
      );
      // let the editor's first layout settle
      await new Promise((r) => setTimeout(r, 1500));
    };
    const times = { small: [], large: [] };
    for (let i = 0; i < typingRounds; i++) {
      for (const [name, path] of i % 2 ? [["large", large], ["small", small]] : [["small", small], ["large", large]]) {
        await open(path);
        const r = await timeTyping(s.driver, keys);
        if (r.error) throw new Error(r.error);
        const typed = await s.driver.executeScript(`return window.lk.editor.value().endsWith("x".repeat(arguments[0]))`, keys);
        if (!typed) throw new Error("the typed characters did not reach the editor");
        times[name].push(...r.times);
        // leave the tab clean, so that closing it asks nothing
        await s.driver.executeScript(`const ed = window.lk.editor; const v = ed.value(); ed.setValue(v.slice(0, v.length - arguments[0]));`, keys);
      }
    }
    const l = median(times.large);
    const m = median(times.small);
    console.log(`typing latency, input event to next frame, median of ${times.small.length} keys each:`);
    console.log(`  1 MB document ${l.toFixed(2)} ms, 1 KB document ${m.toFixed(2)} ms: ${(l / m).toFixed(2)}x (goal <= 1.5)`);
  } finally {
    await s.close();
    removeHome(home);
  }
}

if (!process.env.ONLY || process.env.ONLY === "preview") await previewFigures();
if (!process.env.ONLY || process.env.ONLY === "typing") await typingFigures();
