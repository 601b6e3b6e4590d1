// PDFs are opened and drawn by a confined helper process: one killed in the
// middle of a document costs at most the pages it was drawing; the window
// keeps painting, the rest of the document draws through a new helper, and
// the next PDF opens.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { Home, launch, helpersNamed, statusField } from "./harness.mjs";
import { pdfOf } from "./fixtures.mjs";

const pdfHelpers = (pid) => helpersNamed(pid, "folioquill-pdf");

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
     try { answer = await window[arguments[0]](...arguments[1]); } catch (e) { answer = { error: String(e) }; }
     done = true;
     return { idle, worst, answer };`,
    name,
    args,
  );
}

describe("the PDF helper", () => {
  let home;
  let app;
  const files = {};

  before(async () => {
    home = new Home();
    files.long = home.file(
      "long.pdf",
      pdfOf(Array.from({ length: 40 }, (_, i) => ({ lines: [[72, 100, `Page number ${i + 1}`]] }))),
    );
    files.next = home.file("next.pdf", pdfOf([{ lines: [[72, 100, "The next PDF"]] }]));
    app = await launch(home, { args: [files.long] });
  });
  after(() => home && home.cleanup());

  const until = (expr, what, timeout = 15000) => app.until(expr, what, timeout);

  async function open(path) {
    await app.runAsync(`await window.lk.openPaths([arguments[0]]);`, path);
    await until(`(document.querySelector("#tabbar .tab.active") || {}).title === ${JSON.stringify(path)}`, "active");
    return ".pane.active";
  }

  it("runs confined while a PDF is open; killed mid-document, the rest draws through a new one and the next PDF opens", async () => {
    const pane = await open(files.long);
    await until(`document.querySelector("${pane} .pdfpage img[src]")?.naturalWidth > 0`, "the first page is drawn");
    const helpers = pdfHelpers(app.pid);
    assert.ok(helpers.length >= 1, "a PDF helper runs beside the program");
    for (const helper of helpers) {
      assert.equal(statusField(helper, "NoNewPrivs"), "1");
      assert.equal(statusField(helper, "Seccomp"), "2");
    }
    // the program itself has no PDF parser loaded
    const maps = readFileSync(`/proc/${app.pid}/maps`, "utf8");
    assert.ok(!/libpoppler/.test(maps), "the program maps no Poppler");

    for (const helper of helpers) process.kill(helper, "SIGKILL");
    const g = await gapsDuring(app, "lkPdfText", files.long, 40);
    assert.deepEqual(
      g.answer.lines.map((l) => l.map((w) => w[4]).join(" ")),
      ["Page number 40"],
      "the page's words come through a new helper",
    );
    assert.ok(g.worst < Math.max(100, g.idle), `the window kept painting (worst gap ${g.worst} ms, idle ${g.idle} ms)`);

    // pages not drawn yet come from the new helper, which was handed the file again
    await app.run(`const b = document.querySelector("${pane} .body"); b.scrollTop = b.scrollHeight;`);
    await until(`document.querySelectorAll("${pane} .pdfpage img")[39].naturalWidth > 0`, "the last page is drawn");
    const next = pdfHelpers(app.pid);
    assert.ok(next.length >= 1 && next.every((p) => !helpers.includes(p)), "new helpers took the killed ones' place");

    // killed while drawing: the page being drawn may fail, the view still answers, the next PDF opens
    for (const helper of next) process.kill(helper, "SIGKILL");
    const other = await open(files.next);
    await until(`document.querySelector("${other} .pdfpage img[src]")?.naturalWidth > 0`, "the next PDF is drawn");
    const text = await app.runAsync(`return await window.lkPdfText(arguments[0], 1);`, files.next);
    assert.equal(text.lines[0].map((w) => w[4]).join(" "), "The next PDF");
  });

  // A picture's load in the page: "drawn" or "refused" (an error answer).
  const loads = (url) =>
    app.runAsync(
      `return await new Promise((done) => { const i = new Image();
         i.onload = () => done(i.naturalWidth > 0 ? "drawn" : "empty"); i.onerror = () => done("refused"); i.src = arguments[0]; });`,
      url,
    );

  it("a page asked while its helper is killed is refused or drawn, and asking again draws it", async () => {
    const pane = await open(files.long);
    await until(`document.querySelector("${pane} .pdfpage img[src]")?.naturalWidth > 0`, "the first page is drawn");
    const base = await app.runAsync(`return (await window.lkPdfInfo(arguments[0])).base;`, files.long);
    const url = `${base}page?n=7&w=3000&m=killed&path=${encodeURIComponent(files.long)}`;
    // Ask for a wide page, and kill every helper while it is drawn.
    const killer = setInterval(() => {
      for (const p of pdfHelpers(app.pid)) {
        try {
          process.kill(p, "SIGKILL");
        } catch {}
      }
    }, 5);
    let first;
    try {
      first = await loads(url);
    } finally {
      clearInterval(killer);
    }
    assert.ok(first === "drawn" || first === "refused", first);
    assert.equal(await loads(url + "&again=1"), "drawn");
  });
});
