// Links inside documents end to end: places in the same document, other
// local documents with a place, ids special in selectors, web links through
// the desktop's handler, refused and missing files, and the live preview.
import { describe, it, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { Home, launch, sleep, Key, until, recordingHandler } from "./harness.mjs";


const filler = (n) => Array.from({ length: n }, (_, i) => `Paragraph ${i} of filler text to make the page tall.\n`).join("\n");

// Clicks the link with this text in the active pane, as a user does.
async function clickLink(app, text, scope = ".pane.active") {
  const links = await app.driver.findElements({ css: `${scope} a` });
  for (const a of links) {
    if ((await a.getText()) === text) {
      await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", a);
      await a.click();
      return;
    }
  }
  throw new Error("no link " + text);
}

// Where the element with this id stands against the top of its scrolling pane body.
const offsetOf = (app, id, scroller = ".pane.active .body") =>
  app.run(`const b = document.querySelector(arguments[1]);
    const el = document.getElementById(arguments[0]);
    return el ? Math.round(el.getBoundingClientRect().top - b.getBoundingClientRect().top) : null;`, id, scroller);

const scrollTop = (app, scroller = ".pane.active .body") => app.run(`return document.querySelector(arguments[0]).scrollTop`, scroller);

describe("links", () => {
  let home;
  beforeEach(() => {
    home = new Home();
  });
  afterEach(() => home.cleanup());

  it("scrolls to headings and to ids with dots and colons; a missing place does nothing", async () => {
    const doc = home.file(
      "guide.md",
      `# Guide\n\n[to the end](#the-end) [to the version](#v1.2:notes) [nowhere](#no-such-place)\n\n${filler(80)}\n` +
        `<span id="v1.2:notes">Version notes</span>\n\n${filler(80)}\n## The end\n\nLast words.\n\n${filler(40)}`,
    );
    const app = await launch(home, { args: [doc] });
    await clickLink(app, "to the end");
    await until(async () => Math.abs(await offsetOf(app, "the-end")) <= 2, 5000, "the heading at the top");
    assert.equal(await app.run(`return location.href.endsWith("index.html")`), true, "the page stays the page");
    await app.run(`document.querySelector(".pane.active .body").scrollTop = 0`);
    await clickLink(app, "to the version");
    await until(async () => Math.abs(await offsetOf(app, "v1.2:notes")) <= 2, 5000, "the span at the top");
    await app.run(`document.querySelector(".pane.active .body").scrollTop = 0`);
    await clickLink(app, "nowhere");
    await sleep(300);
    assert.equal(await scrollTop(app), 0);
    assert.equal((await app.tabs()).length, 1);
    await app.quit();
  });

  it("opens another document in a tab at the place its address names, and activates it when open", async () => {
    // long enough that the heading is in the part put in after the first paint
    const other = home.file("sub dir/other.md", `# Other\n\n${filler(400)}\n## Details here\n\nThe details.\n\n${filler(200)}`);
    const doc = home.file(
      "index.md",
      `# Index\n\n[details](<sub dir/other.md#details-here>) [plain](<sub dir/other.md>) [gone](missing.md)\n`,
    );
    const app = await launch(home, { args: [doc] });
    await clickLink(app, "details");
    await until(async () => (await app.activeName()) === "other.md", 5000, "the other tab");
    await until(async () => Math.abs((await offsetOf(app, "details-here")) ?? 999) <= 2, 5000, "the heading at the top");
    assert.equal((await app.tabs()).find((t) => t.active).path, other);
    await app.run(`document.querySelector("#tabbar .tab[title$='index.md']").click()`);
    await clickLink(app, "plain");
    await until(async () => (await app.activeName()) === "other.md", 5000, "the open tab activated");
    assert.equal((await app.tabs()).length, 2);
    await app.run(`document.querySelector("#tabbar .tab[title$='index.md']").click()`);
    await clickLink(app, "gone");
    const t = await until(() => app.run(`const t = document.getElementById("toast"); return t && !t.classList.contains("hidden") && t.textContent`), 5000, "the toast");
    assert.match(t, /^Cannot open: /);
    assert.equal((await app.tabs()).length, 2);
    await app.quit();
  });

  it("refuses a file address naming another host with an error toast", async () => {
    const doc = home.file("share.md", "[share](file://server/share/a.md) [local](file://localhost" + pathToFileURL(home.docs).pathname + "/b.md)\n");
    home.file("b.md", "# B\n");
    const app = await launch(home, { args: [doc] });
    await clickLink(app, "share");
    const t = await until(() => app.run(`const t = document.getElementById("toast"); return t && !t.classList.contains("hidden") && t.textContent`), 5000, "the toast");
    assert.equal(t, "not a local file URL: file://server/share/a.md");
    await clickLink(app, "local");
    await until(async () => (await app.activeName()) === "b.md", 5000, "the localhost file");
    await app.quit();
  });

  it("hands a web link to the desktop's handler, in view mode and in the live preview", async () => {
    const record = recordingHandler(home, ["x-scheme-handler/https"]);
    const doc = home.file("web.md", `# Web\n\n[site](https://example.com/Page?q=1#top) [down](#below)\n\n${filler(80)}\n## Below\n\nEnd.\n\n${filler(40)}`);
    const app = await launch(home, { args: [doc] });
    await clickLink(app, "site");
    await until(() => existsSync(record), 5000, "the handler's record");
    await sleep(200);
    assert.equal(readFileSync(record, "utf8"), "https://example.com/Page?q=1#top\n");
    assert.equal(await app.run(`return location.href.endsWith("index.html")`), true);
    assert.equal((await app.tabs()).length, 1);

    await app.press("e", Key.CONTROL);
    await until(() => app.run(`return !!document.querySelector(".pane.active .preview article a")`), 8000, "the preview");
    await clickLink(app, "down", ".pane.active .preview");
    await until(async () => Math.abs((await offsetOf(app, "below", ".pane.active .preview")) ?? 999) <= 2, 5000, "the heading at the preview's top");
    await clickLink(app, "site", ".pane.active .preview");
    await until(() => readFileSync(record, "utf8").split("\n").length === 3, 5000, "the second record");
    assert.equal(readFileSync(record, "utf8"), "https://example.com/Page?q=1#top\n".repeat(2));
    await app.quit();
  });
});
