// Word text and picture details are read by a confined helper process: one
// that is killed or misses its deadline costs that document an error, the
// window keeps painting, and the next document opens.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { Home, launch } from "./harness.mjs";

// A Word document whose only paragraph is text.
function docx(home, name, text) {
  const path = home.file(name, "");
  execFileSync("python3", [
    "-c",
    `import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("word/document.xml", "<w:document><w:body><w:p><w:r><w:t>" + sys.argv[2] + "</w:t></w:r></w:p></w:body></w:document>")`,
    path,
    text,
  ]);
  return path;
}

function descendants(pid) {
  let children = "";
  try {
    children = readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8");
  } catch {
    return [];
  }
  const out = [];
  for (const c of children.trim().split(/\s+/).filter(Boolean).map(Number)) out.push(c, ...descendants(c));
  return out;
}

const parseHelpers = (pid) =>
  descendants(pid).filter((p) => {
    try {
      return readFileSync(`/proc/${p}/comm`, "utf8").trim() === "folioquill-pars";
    } catch {
      return false;
    }
  });

function statusField(pid, name) {
  const line = readFileSync(`/proc/${pid}/status`, "utf8")
    .split("\n")
    .find((l) => l.startsWith(name + ":"));
  return line ? line.slice(name.length + 1).trim() : "";
}

async function open(app, path) {
  await app.runAsync(`await window.lk.openPaths([arguments[0]]);`, path);
  await app.until(`(document.querySelector("#tabbar .tab.active") || {}).title === ${JSON.stringify(path)}`, "active");
}

const paneText = (app, text, what) =>
  app.until(`(document.querySelector(".pane.active") || {}).textContent?.includes(${JSON.stringify(text)})`, what, 15000);

// Records frame gaps from now until stopGaps.
const startGaps = (app) =>
  app.run(`const s = (window.__gaps = { gaps: [], done: false });
           let last = performance.now();
           const f = (t) => { s.gaps.push(t - last); last = t; if (!s.done) requestAnimationFrame(f); };
           requestAnimationFrame(f);`);
const stopGaps = async (app) => {
  const gaps = await app.run(`window.__gaps.done = true; return window.__gaps.gaps;`);
  return Math.max(0, ...gaps.slice(1));
};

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
    await startGaps(app);
    await open(app, files.second);
    await paneText(app, "Second document text", "the second document's text");
    const worst = await stopGaps(app);
    assert.ok(worst < 100, `the window kept painting (worst gap ${worst} ms)`);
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
    home.env.FOLIOQUILL_PARSE_DEADLINE_MS = "1";
    files = {
      word: docx(home, "slow.docx", "Never shown"),
      notes: home.file("notes.md", "# Notes still open\n"),
      start: home.file("start.md", "# Start\n"),
    };
    app = await launch(home, { args: [files.start] });
  });
  after(() => home && home.cleanup());

  it("shows the document's error, keeps the window painting, and opens the next document", async () => {
    await startGaps(app);
    await open(app, files.word);
    await paneText(app, "Could not read this document: reading this file took too long", "the error");
    const worst = await stopGaps(app);
    assert.ok(worst < 100, `the window kept painting (worst gap ${worst} ms)`);
    await open(app, files.notes);
    await paneText(app, "Notes still open", "the next document");
  });
});
