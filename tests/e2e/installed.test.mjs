// Installed copies of the program (FQ_INSTALLED_PROGRAMS: paths joined by
// ":", set by scripts/package_test.sh): each finds its helpers in its own
// layout, so Markdown is rendered and a picture's text is read.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { Home, launch } from "./harness.mjs";

const programs = (process.env.FQ_INSTALLED_PROGRAMS || "").split(":").filter(Boolean);
const skip = programs.length ? false : "no installed program named (FQ_INSTALLED_PROGRAMS)";
const PANE = ".pane.active";

for (const program of programs.length ? programs : ["(none)"]) {
  describe(`installed at ${program}`, { skip }, () => {
    let home, app, picture, doc;
    before(async () => {
      home = new Home();
      doc = home.file("notes.md", "# Installed heading\n\nA *rendered* paragraph.\n");
      picture = home.file("words.png", "");
      execFileSync("convert", ["-size", "700x200", "xc:white", "-fill", "black", "-font",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "-pointsize", "64", "-draw", "text 30,120 'Quillwork'", picture]);
      app = await launch(home, { args: [doc], program });
    });
    after(() => home.cleanup());

    it("renders Markdown through its helper", async () => {
      await app.until(`(document.querySelector("${PANE} h1") || {}).textContent === "Installed heading"`, "the heading", 15000);
      assert.equal(await app.run(`return document.querySelector("${PANE} em").textContent`), "rendered");
    });

    it("the window's class is the one its desktop entry names", () => {
      const entry = [join(dirname(program), "../share/applications/org.example.Folioquill.desktop"),
        join(dirname(program), "org.example.Folioquill.desktop")].find((p) => existsSync(p));
      assert.ok(entry, "no desktop entry beside " + program);
      const wmClass = /^StartupWMClass=(.*)$/m.exec(readFileSync(entry, "utf8"))[1];
      const found = spawnSync("xdotool", ["search", "--pid", String(app.pid), "--classname", `^${wmClass}$`], { encoding: "utf8" });
      assert.notEqual(found.stdout.trim(), "", `no window of class ${wmClass}`);
    });

    it("reads the text in a picture through its helper", async () => {
      await app.runAsync(`await window.lk.openPaths([arguments[0]])`, picture);
      await app.until(`Array.from(document.querySelectorAll("${PANE} button")).some((b) => b.textContent === "Analyze image")`, "the picture's tools");
      await app.run(`Array.from(document.querySelectorAll("${PANE} button")).find((b) => b.textContent === "Analyze image").click()`);
      // the box says "Reading the text…" until the answer is in
      await app.until(`document.querySelectorAll("${PANE} .ocrline").length > 0 ||
        !(document.querySelector("${PANE} .ocrbox .empty") || { textContent: "Reading" }).textContent.startsWith("Reading")`, "the answer", 60000);
      const lines = await app.run(`return Array.from(document.querySelectorAll("${PANE} .ocrline")).map((l) => l.textContent)`);
      assert.ok(lines.some((l) => l.includes("Quillwork")), JSON.stringify(lines) +
        (await app.run(`return (document.querySelector("${PANE} .ocrbox .empty") || {}).textContent || ""`)));
    });
  });
}

// A copy whose helpers were deleted (FQ_HELPERLESS_PROGRAM): it still starts,
// and each feature that needs a helper says which package brings it back.
const helperless = process.env.FQ_HELPERLESS_PROGRAM || "";
describe("a copy without its helpers", { skip: helperless ? false : "no copy named (FQ_HELPERLESS_PROGRAM)" }, () => {
  let home, app, picture, doc;
  before(async () => {
    home = new Home();
    doc = home.file("plain.md", "# Still shown\n");
    picture = home.file("words.png", "");
    execFileSync("convert", ["-size", "200x100", "xc:white", picture]);
    app = await launch(home, { args: [doc], program: helperless });
  });
  after(() => home.cleanup());
  const paneText = () => app.run(`return document.querySelector("${PANE}").textContent`);

  it("shows the Markdown as text with the reason naming the package", async () => {
    await app.until(`document.querySelector("${PANE}").textContent.includes("reinstall the package folioquill")`, "the notice", 15000);
    const text = await paneText();
    assert.ok(text.includes("folioquill-render is missing") && text.includes("# Still shown"), text);
  });

  it("answers Analyze image with the reason naming the package", async () => {
    await app.runAsync(`await window.lk.openPaths([arguments[0]])`, picture);
    await app.until(`Array.from(document.querySelectorAll("${PANE} button")).some((b) => b.textContent === "Analyze image")`, "the picture's tools");
    await app.run(`Array.from(document.querySelectorAll("${PANE} button")).find((b) => b.textContent === "Analyze image").click()`);
    await app.until(`document.querySelector("${PANE}").textContent.includes("folioquill-ocr is missing; reinstall the package folioquill")`, "the OCR error", 15000);
    assert.equal(await app.run(`return document.querySelectorAll("#tabbar .tab").length`), 2);
  });
});
