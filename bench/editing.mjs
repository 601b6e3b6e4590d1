// Editing: two figures of the editor, each a ratio against a reference run in
// the same script.
// 1. Live preview: lkRender of a 100 KB Markdown text from the page's call to
//    its answer (page -> host -> render helper -> page), against the same
//    call on a program that renders in its own process
//    (FOLIOQUILL_RENDER=inprocess). Rounds alternate between the two
//    programs; medians. Goal: at most 1.3x.
// 2. Typing latency: in the editor of a 1 MB Markdown document, from a typed
//    character's input event to the next animation frame, with the preview
//    scheduled; against a 1 KB document. Medians. Goal: at most 1.5x.
// Run under a display: xvfb-run -a node bench/editing.mjs [build/folioquill]
import { writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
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

async function previewFigures() {
  const home = makeHome();
  const text = markdown(100 * 1024);
  const path = join(home, "bench.md");
  writeFileSync(path, text);
  // a home each: a second start on the same home would hand over to the first window
  const other = makeHome();
  const worker = await openSession({ binary, env: homeEnv(home), browserName: "folioquill" });
  const inproc = await openSession({ binary, env: { ...homeEnv(other), FOLIOQUILL_RENDER: "inprocess" }, browserName: "folioquill" });
  try {
    await ready(worker.driver);
    await ready(inproc.driver);
    const times = { worker: [], inproc: [] };
    let lengths = new Set();
    // one warm-up round each: the helper starts on the first call
    for (let i = -1; i < rounds; i++) {
      for (const [name, s] of i % 2 ? [["worker", worker], ["inproc", inproc]] : [["inproc", inproc], ["worker", worker]]) {
        const r = await timeRender(s.driver, text, path);
        if (r.error) throw new Error(name + ": " + r.error);
        lengths.add(r.length);
        if (i >= 0) times[name].push(r.ms);
      }
    }
    if (lengths.size !== 1) throw new Error("the two programs answered different HTML lengths: " + [...lengths]);
    const w = median(times.worker);
    const p = median(times.inproc);
    console.log(`live preview, lkRender of ${(text.length / 1024).toFixed(0)} KB (${[...lengths][0]} chars of HTML), median of ${rounds}:`);
    console.log(`  through the render helper ${w.toFixed(2)} ms, rendered in the program ${p.toFixed(2)} ms: ${(w / p).toFixed(2)}x (goal <= 1.3)`);
  } finally {
    await worker.close();
    await inproc.close();
    removeHome(home);
    removeHome(other);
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
