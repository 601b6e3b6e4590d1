// Word text and picture details are read by a confined helper process: one
// that is killed or misses its deadline costs that document an error, the
// window keeps painting, and the next document opens.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { Home, launch, helpersNamed, statusField } from "./harness.mjs";

// A Word document whose only paragraph is text repeated (compressed, so
// a long one stays a small file).
function docx(home, name, text, times = 1) {
  const path = home.file(name, "");
  execFileSync("python3", [
    "-c",
    `import sys, zipfile
body = sys.argv[2] * int(sys.argv[3])
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("word/document.xml", "<w:document><w:body><w:p><w:r><w:t>" + body + "</w:t></w:r></w:p></w:body></w:document>")`,
    path,
    text,
    String(times),
  ]);
  return path;
}

const parseHelpers = (pid) => helpersNamed(pid, "folioquill-pars");

async function open(app, path) {
  await app.runAsync(`await window.lk.openPaths([arguments[0]]);`, path);
  await app.until(`(document.querySelector("#tabbar .tab.active") || {}).title === ${JSON.stringify(path)}`, "active");
}

const paneText = (app, text, what) =>
  app.until(`(document.querySelector(".pane.active") || {}).textContent?.includes(${JSON.stringify(text)})`, what, 15000);

// The worst frame gap while a host call runs, and the machine's own worst
// gap with nothing running (a loaded machine drops frames by itself).
async function gapsDuring(app, name, ...args) {
  return app.runAsync(
    `const frames = async (ms) => { let last = performance.now(), worst = 0; const end = last + ms;
       await new Promise((res) => { const f = (t) => { worst = Math.max(worst, t - last); last = t;
         if (t > end) res(); else requestAnimationFrame(f); }; requestAnimationFrame(f); });
       return worst; };
     const idle = await frames(1500);
     let last = performance.now(), worst = 0, done = false, answer;
     const f = (t) => { worst = Math.max(worst, t - last); last = t; if (!done) requestAnimationFrame(f); };
     await new Promise((res) => requestAnimationFrame((t) => { last = t; requestAnimationFrame(f); res(); }));
     const start = performance.now();
     try { answer = await window[arguments[0]](...arguments[1]); } catch (e) { answer = { error: String(e) }; }
     done = true;
     return { idle, worst, took: performance.now() - start, answer };`,
    name,
    args,
  );
}

const allowance = (g) => Math.max(100, g.idle);

describe("the document reader helper", () => {
  let home;
  let app;
  let files;

  before(async () => {
    home = new Home();
    files = {
      first: docx(home, "first.docx", "First document text"),
      second: docx(home, "second.docx", "Second document text"),
      notes: home.file("notes.md", "# Notes after the loss\n"),
    };
    app = await launch(home, { args: [files.notes] });
  });
  after(() => home && home.cleanup());

  it("runs confined, and one killed costs nothing: the next document opens through a new one", async () => {
    await open(app, files.first);
    await paneText(app, "First document text", "the first document's text");
    const [helper] = parseHelpers(app.pid);
    assert.ok(helper, "a reader helper runs beside the program");
    assert.equal(statusField(helper, "NoNewPrivs"), "1");
    assert.equal(statusField(helper, "Seccomp"), "2");
    process.kill(helper, "SIGKILL");
    const g = await gapsDuring(app, "lkLoad", files.second);
    assert.equal(g.answer.text.trim(), "Second document text");
    assert.ok(g.worst < allowance(g), `the window kept painting (worst gap ${g.worst} ms, idle ${g.idle} ms)`);
    await open(app, files.second);
    await paneText(app, "Second document text", "the second document's text");
    const [next] = parseHelpers(app.pid);
    assert.ok(next && next !== helper, "a new helper took the killed one's place");
  });
});

describe("a reader that misses its deadline", () => {
  let home;
  let app;
  let files;

  before(async () => {
    home = new Home();
    home.env.FOLIOQUILL_PARSE_DEADLINE_MS = "300";
    files = {
      // 200 MB of text in a small file: the reader is still at it when time runs out
      huge: docx(home, "huge.docx", "all work and no play ".repeat(50), 200000),
      notes: home.file("notes.md", "# Notes still open\n"),
      start: home.file("start.md", "# Start\n"),
    };
    app = await launch(home, { args: [files.start] });
  });
  after(() => home && home.cleanup());

  it("shows the document's error, keeps the window painting, and opens the next document", async () => {
    const g = await gapsDuring(app, "lkLoad", files.huge);
    assert.equal(g.answer.text, "Could not read this document: reading this file took too long");
    assert.ok(g.worst < allowance(g), `the window kept painting (worst gap ${g.worst} ms, idle ${g.idle} ms)`);
    await open(app, files.huge);
    await paneText(app, "Could not read this document: reading this file took too long", "the error");
    await open(app, files.notes);
    await paneText(app, "Notes still open", "the next document");
  });
});
