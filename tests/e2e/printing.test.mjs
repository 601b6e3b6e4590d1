// Printing end to end: the active document alone on A4 with the documents'
// margins, light colours in the dark theme, heading rows repeated, rows kept
// whole, a code
// view's coloured copy, and the edited text of a text document.
import { describe, it, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { Home, launch, sleep, Key, until, typeAtEnd } from "./harness.mjs";


const pdftotext = (pdf, ...args) => execFileSync("pdftotext", ["-layout", ...args, pdf, "-"], { encoding: "utf8" });

// Darkest luminance among the rendered page's pixels and the share of
// pixels that are not near white (pdftoppm's PPM: a header, then RGB bytes).
function inkOf(pdf, page = 1) {
  const ppm = execFileSync("pdftoppm", ["-r", "40", "-f", String(page), "-l", String(page), pdf]);
  let offset = 0;
  for (let fields = 0; fields < 4; ) {
    while (/\s/.test(String.fromCharCode(ppm[offset]))) offset++;
    while (!/\s/.test(String.fromCharCode(ppm[offset]))) offset++;
    fields++;
  }
  offset++;
  let darkest = 255;
  let inked = 0;
  const n = (ppm.length - offset) / 3;
  for (let i = offset; i + 2 < ppm.length; i += 3) {
    const l = 0.299 * ppm[i] + 0.587 * ppm[i + 1] + 0.114 * ppm[i + 2];
    if (l < darkest) darkest = l;
    if (l < 200) inked++;
  }
  return { darkest, inked: inked / n };
}

// Prints with Ctrl+P pressed on the window, as a user does (the X server's
// key, not WebDriver's, which the window never sees); automation sends the
// printout to pdf.
async function printed(app, pdf) {
  const id = execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(app.pid)], { encoding: "utf8" }).trim().split("\n")[0];
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  await sleep(300);
  execFileSync("xdotool", ["key", "--window", id, "ctrl+p"]);
  await until(() => existsSync(pdf), 30000, "the PDF");
  if (process.env.FQ_KEEP_PDF) execFileSync("cp", [pdf, process.env.FQ_KEEP_PDF]);
  return pdf;
}

const table = (rows) =>
  "| Heading A | Heading B |\n|---|---|\n" + Array.from({ length: rows }, (_, i) => `| cell ${i} a | cell ${i} b |`).join("\n") + "\n";

describe("printing", () => {
  let home;
  let pdf;
  beforeEach(() => {
    home = new Home();
    pdf = join(home.root, "out.pdf");
    home.env.FOLIOQUILL_PRINT_PDF = pdf;
  });
  afterEach(() => home.cleanup());

  it("prints a Markdown document in the dark theme alone, on A4, in the light colours, rows whole", async () => {
    const doc = home.file("report.md", "# Quarterly report\n\nThe numbers below **count**.\n\n" + table(120) + "\nClosing words.\n");
    home.file("neighbour.md", "# Other\n");
    const app = await launch(home, { args: [doc] });
    await app.run(`document.getElementById("btn-theme").click()`);
    assert.equal(await app.run(`return document.documentElement.dataset.theme`), "dark");
    await printed(app, pdf);
    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    assert.match(info, /Page size:\s+595(\.\d+)? x 84[12](\.\d+)? pts \(A4\)/);
    const pages = Number(/Pages:\s+(\d+)/.exec(info)[1]);
    assert.ok(pages >= 2, "pages: " + pages);
    const text = pdftotext(pdf);
    for (const want of ["Quarterly report", "The numbers below count.", "cell 0 a", "cell 119 b", "Closing words."]) {
      assert.ok(text.replace(/\s+/g, " ").includes(want), "has " + want);
    }
    // nothing of the application: sidebar (folder tree, recent list), tabs, toolbar
    for (const not of ["report.md", "neighbour.md", "Print / PDF", "Show in folder", "All files", "Open documents"]) {
      assert.ok(!text.includes(not), "has no " + not);
    }
    // rows are never split: the second page starts with a whole row
    assert.match(pdftotext(pdf, "-f", "2", "-l", "2"), /^\s*Heading A\s+Heading B\s+cell (\d+) a\s+cell \1 b/);
    // dark text on white paper
    const ink = inkOf(pdf);
    assert.ok(ink.darkest < 80, "darkest " + ink.darkest);
    // the first word sits inside the designed margins: 16 mm left (45.4 pt), 18 mm top (51 pt)
    const bbox = execFileSync("pdftotext", ["-bbox", "-f", "1", "-l", "1", pdf, "-"], { encoding: "utf8" });
    const word = /<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>Quarterly</.exec(bbox);
    assert.ok(word, "the title's first word");
    const [x, y] = [Number(word[1]), Number(word[2])];
    assert.ok(x >= 44 && x < 60, "left " + x);
    assert.ok(y >= 50 && y < 80, "top " + y);
    await app.quit();
  });

  // A table of rows "cell N | begin N ... end N", every longEvery-th row with a
  // description that wraps over several lines.
  const rowsTable = (n, longEvery = 0, from = 0) =>
    "| Heading A | Heading B |\n|---|---|\n" +
    Array.from({ length: n }, (_, k) => {
      const i = from + k;
      const words = longEvery && i % longEvery === 2 ? Array.from({ length: 40 + i }, (_, k) => ` word${k}`).join("") : "";
      return `| cell ${i} | begin ${i}${words} end ${i} |`;
    }).join("\n") +
    "\n";
  const pageCases = [
    ["a long table alone", rowsTable(120), 120],
    [
      "a table after a heading, with rows of wrapped text",
      "# Inventory\n\nSome words first, so the table starts lower on the page.\n\n## Items\n\n" + rowsTable(70, 5) + "\nAfter the table.\n",
      70,
    ],
    [
      "a table whose rows come in pairs joined by a cell spanning both",
      "<table><thead><tr><th>Heading A</th><th>Heading B</th></tr></thead><tbody>\n" +
        Array.from({ length: 45 }, (_, i) => `<tr><td rowspan="2">cell ${i}</td><td>begin ${i}</td></tr><tr><td>end ${i}</td></tr>`).join("\n") +
        "\n</tbody></table>\n",
      45,
    ],
    ["the preview of a long table in edit mode", rowsTable(90, 7), 90, { edit: true }],
    [
      "several tables with text between, short ones among them",
      [
        "# Several\n",
        rowsTable(40, 9),
        "Text between the tables. ".repeat(60),
        rowsTable(12, 0, 40),
        "## More\n\n" + "A paragraph. ".repeat(40),
        rowsTable(50, 6, 52),
        "More text. ".repeat(30),
        rowsTable(15, 0, 102),
      ].join("\n\n"),
      117,
    ],
  ];
  for (const [what, text, rows, { edit = false } = {}] of pageCases) {
    it(`repeats the heading row at the top of every page and keeps rows whole: ${what}`, async () => {
      const doc = home.file("long.md", text);
      const app = await launch(home, { args: [doc] });
      if (edit) {
        await app.press("e", Key.CONTROL);
        await until(() => app.run(`return !!document.querySelector(".pane.active .preview article.doc table")`), 5000, "the preview");
      }
      const screen = `const body = document.querySelector(".pane.active .body");
        return [document.querySelector(".pane.active article.doc").innerHTML, body.scrollTop, body.scrollHeight]`;
      await app.run(`document.querySelector(".pane.active .body").scrollTop = 600`);
      const before = await app.run(screen);
      await printed(app, pdf);
      const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))[1]);
      assert.ok(pages >= 3, "pages: " + pages);
      const seen = [];
      for (let page = 1; page <= pages; page++) {
        const onPage = pdftotext(pdf, "-f", String(page), "-l", String(page));
        const begins = [...onPage.matchAll(/begin (\d+)/g)].map((m) => Number(m[1]));
        const ends = [...onPage.matchAll(/end (\d+)/g)].map((m) => Number(m[1]));
        // a row's beginning and its end are printed on the same page
        assert.deepEqual(ends, begins, `page ${page}`);
        seen.push(...begins);
        if (begins.length) {
          const head = onPage.indexOf("Heading B");
          assert.ok(head >= 0 && head < onPage.indexOf("begin "), `page ${page} starts with the heading row:\n${onPage}`);
        }
      }
      assert.deepEqual(seen, Array.from({ length: rows }, (_, i) => i), "every row once, in order");
      // the pieces for paper are gone once the print is over, and the screen
      // is where it was
      await sleep(200);
      assert.deepEqual(await app.run(screen), before);
      await app.quit();
    });
  }

  it("prints a code view's coloured copy in Raw mode and the dark theme, dark on white and wrapped", async () => {
    const long = "x".repeat(300);
    const doc = home.file("tool.py", `def main():\n    return "${long}"\n\nprint(main())\n`);
    const app = await launch(home, { args: [doc] });
    await app.run(`document.getElementById("btn-theme").click()`);
    await app.run(`document.querySelector(".pane.active .seg button[data-v=raw]").click()`);
    await printed(app, pdf);
    const text = pdftotext(pdf);
    assert.ok(text.includes("def main():"));
    assert.ok(!/^\s*1\s*$/m.test(text), "no line numbers");
    assert.ok(!text.includes("Formatted"), "no bar");
    // the long line wraps onto several printed lines rather than being cut
    assert.equal((text.match(/x/g) || []).length, 300);
    assert.ok(inkOf(pdf).darkest < 100, "dark text");
    await app.quit();
  });

  it("prints the edited text of a text document in edit mode", async () => {
    const doc = home.file("notes.txt", "first line\n");
    const app = await launch(home, { args: [doc] });
    await app.press("e", Key.CONTROL);
    await typeAtEnd(app, "typed but not saved");
    await printed(app, pdf);
    const text = pdftotext(pdf);
    assert.ok(text.includes("first line"), text);
    assert.ok(text.includes("typed but not saved"), text);
    assert.equal(readFileSync(doc, "utf8"), "first line\n");
    await app.quit();
  });
});
