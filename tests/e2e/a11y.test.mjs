// axe-core's WCAG 2.1 A and AA rules run inside the real page in each
// everyday state, light and dark: every state is free of violations.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, unlinkSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { Home, Key, launch, typeAtEnd, startAgain } from "./harness.mjs";
import { pdf, png, wav, font, webm } from "./fixtures.mjs";

const require = createRequire(import.meta.url);
const AXE = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
const PANE = ".pane.active";
const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The smallest Word file the converter reads; it shows as plain text.
function docx(path) {
  const py = `
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], "w")
z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
z.writestr("word/document.xml", '<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Minutes</w:t></w:r></w:p><w:p><w:r><w:t>The meeting agreed on the plan.</w:t></w:r></w:p></w:body></w:document>')
z.close()`;
  execFileSync("python3", ["-c", py, path]);
}

const MARKDOWN = `# Field notes

A paragraph with [a link inside the text](https://example.org/notes) and \`code\`.

- first point
- second point

| Name | Value |
|------|-------|
| a    | 1     |

> A quotation.
`;

describe("WCAG 2.1 AA in every state", () => {
  let home;
  let app;
  const p = {};

  before(async () => {
    home = new Home();
    const dir = home.folder("notes");
    p.md = home.file("notes/readme.md", MARKDOWN);
    p.code = home.file("notes/main.py", "def greet(name):\n    # say hello\n    return f\"Hello {name}\" * 2\n".repeat(40));
    p.picture = home.file("notes/photo.png", png(320, 200));
    home.file("notes/second.png", png(200, 200, [40, 90, 200]));
    p.pdf = home.file("notes/report.pdf", pdf("Quarterly report"));
    p.html = home.file("notes/page.html", "<!doctype html><title>Page</title><h1>Page</h1><p>Text with <a href='https://example.org'>a link</a>.</p>");
    p.word = join(dir, "minutes.docx");
    docx(p.word);
    p.font = home.file("notes/face.ttf", font());
    p.audio = home.file("notes/tone.wav", wav(1));
    p.video = home.file("notes/clip.webm", webm());
    p.shot = join(dir, "scan.png");
    execFileSync("convert", ["-size", "700x200", "xc:white", "-fill", "black", "-font", FONT, "-pointsize", "32",
      "-draw", "text 30,80 'Write to sales@example.com'", "-draw", "text 30,150 'Visit www.example.org'", p.shot]);
    app = await launch(home);
    await app.run(AXE);
  });
  after(() => home && home.cleanup());

  // The violations in one theme, each as rule id and the elements it found.
  async function violations() {
    return app.runAsync(`
      const r = await axe.run(document, {
        runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] },
        resultTypes: ["violations"],
      });
      return r.violations.map((v) => v.id + ": " + v.nodes.map((n) => n.target.join(" ") +
        (n.any.concat(n.all)[0] ? " (" + n.any.concat(n.all)[0].message + ")" : "")).join(" | "));`);
  }

  // Both themes; the page's own theme comes back afterwards. prepare: brings
  // back a passing state (a message that times out) in each theme.
  async function audit(state, prepare = async () => {}) {
    const found = [];
    for (const theme of ["light", "dark"]) {
      await app.run(`document.documentElement.setAttribute("data-theme", arguments[0])`, theme);
      await prepare();
      // transitions end before colours are read
      await app.run(`return new Promise((r) => setTimeout(r, 350))`);
      for (const v of await violations()) found.push(`[${state}, ${theme}] ${v}`);
    }
    assert.deepEqual(found, [], found.join("\n"));
  }

  async function open(path, ready) {
    // handed over as a later start would, since the page opens nothing by itself
    startAgain(home, [path]);
    await app.until(ready, "the view of " + path, 30000);
  }

  it("welcome", async () => {
    await audit("welcome");
  });

  it("Markdown with the folder tree", async () => {
    await open(p.md, `!!document.querySelector("${PANE} article.doc h1") && document.querySelectorAll("#tree [data-path], #tree .row, #tree li").length > 0`);
    await audit("markdown");
  });

  it("code", async () => {
    await open(p.code, `!!document.querySelector("${PANE} .codeview .gutter")`);
    await audit("code");
  });

  it("picture", async () => {
    await open(p.picture, `document.querySelectorAll("${PANE} .thumb").length >= 2`);
    await audit("picture");
  });

  it("PDF", async () => {
    await open(p.pdf, `!!document.querySelector("${PANE} .pdfpage img, ${PANE} .pdfimg")`);
    await audit("pdf");
  });

  it("HTML", async () => {
    await open(p.html, `!!document.querySelector("${PANE} .codeview")`);
    await audit("html");
  });

  it("Word", async () => {
    await open(p.word, `!!document.querySelector("${PANE} .notice") && !!document.querySelector("${PANE} pre.plain")`);
    await audit("word");
  });

  it("font", async () => {
    await open(p.font, `!!document.querySelector("${PANE} .fontwrap")`);
    await audit("font");
  });

  it("audio", async () => {
    await open(p.audio, `!!document.querySelector("${PANE} audio")`);
    await audit("audio");
  });

  it("video", async () => {
    // the controls are drawn once the engine has read the clip's size
    await open(p.video, `document.querySelector("${PANE} video")?.readyState >= 1`);
    await audit("video");
  });

  it("an error message", async () => {
    // a document that went away: the message an everyday failure gives
    const gone = home.file("notes/gone.md", "# Gone\n");
    unlinkSync(gone);
    await audit("error message", async () => {
      await app.runAsync(`await window.lk.openPaths([arguments[0]])`, gone);
      await app.until(`!document.getElementById("toast").classList.contains("hidden") && document.getElementById("toast").classList.contains("err")`, "the error shown");
    });
  });

  it("recognised-text panel", async () => {
    await open(p.shot, `!!document.querySelector("${PANE} .thumb")`);
    await app.run(`Array.from(document.querySelectorAll("${PANE} button")).find((b) => b.textContent.includes("Analyze image")).click()`);
    await app.until(`document.querySelectorAll("${PANE} .ocrline").length >= 2`, "the recognised lines", 60000);
    await audit("recognised text");
    // Read again by keys: the panel is drawn anew and keeps the focus
    await app.run(`Array.from(document.querySelectorAll("${PANE} .ocrbox button")).find((b) => b.textContent === "Read again").focus()`);
    await app.press(Key.ENTER);
    await app.until(`document.querySelectorAll("${PANE} .ocrline").length >= 2 && document.activeElement === document.querySelector("${PANE} .ocrbox h4")`,
      "the lines read again, the focus on the panel's heading", 60000);
  });

  it("find bar", async () => {
    await open(p.md, `!!document.querySelector("${PANE} article.doc h1")`);
    await app.run(`document.getElementById("btn-find").click()`);
    await app.until(`!!document.querySelector(".findbar:not(.hidden) input")`, "the find bar");
    await app.run(`const i = document.querySelector(".findbar:not(.hidden) input"); i.value = "point"; i.dispatchEvent(new Event("input"));`);
    await audit("find bar");
  });

  it("editor", async () => {
    await app.run(`document.getElementById("btn-edit").click()`);
    await typeAtEnd(app, "\nMore text.");
    await audit("editor");
  });

  it("File types panel", async () => {
    await app.run(`document.getElementById("btn-types").click()`);
    await app.until(`!document.getElementById("types").classList.contains("hidden")`, "the panel");
    await audit("file types");
    await app.run(`document.getElementById("t-close").click()`);
  });

  it("update bar", async () => {
    await app.run(`window.lk.updateState({ checked: true, current: "1.5.0", available: true, version: "1.6.0",
      notes: "Faster start", published: "2026-12-01", ready: true, installed: false })`);
    await app.until(`!document.getElementById("updbar").classList.contains("hidden")`, "the update bar");
    await audit("update bar");
  });
});
