// The PDF view: pages drawn by the host, shown near the visible part, with a
// text layer for selecting, copying and Find; zoom; printing every page.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { Home, launch, Key, sleep } from "./harness.mjs";
import { pdfOf } from "./fixtures.mjs";

describe("PDF view", () => {
  let home;
  let app;
  const files = {};

  before(async () => {
    home = new Home();
    files.three = home.file(
      "three pages #1.pdf",
      pdfOf([
        { lines: [[72, 100, "Hello from a PDF"], [72, 160, "second line here"]] },
        { size: [792, 612], lines: [[72, 100, "Landscape page"]] },
        { size: [300, 300], lines: [[20, 60, "Small"]] },
      ]),
    );
    files.long = home.file(
      "long.pdf",
      pdfOf(Array.from({ length: 40 }, (_, i) => ({ lines: [[72, 100, `Page number ${i + 1}`]] }))),
    );
    files.hundred = home.file(
      "hundred.pdf",
      pdfOf(Array.from({ length: 100 }, (_, i) => ({ lines: [[72, 100, `Leaf ${i + 1} of the survey`]] }))),
    );
    files.damaged = home.file("damaged.pdf", "%PDF-1.4\n" + "x".repeat(3000) + "\n%%EOF\n");
    files.fake = home.file("fake.pdf", "# notes, not a PDF\n");
    files.locked = home.file("locked.pdf", "");
    const plain = home.file("plain-for-lock.pdf", pdfOf([{ lines: [[72, 100, "secret"]] }]));
    execFileSync("qpdf", ["--encrypt", "user", "owner", "256", "--", plain, files.locked]);
    files.notes = home.file("notes.md", "# Notes\n");
    app = await launch(home, { args: [files.three] });
  });
  after(() => home && home.cleanup());

  // Polls a page expression until it is truthy.
  const until = (expr, what, timeout = 15000) => app.until(expr, what, timeout);

  async function open(path) {
    await app.runAsync(`await window.lk.openPaths([arguments[0]]);`, path);
    await until(`(document.querySelector("#tabbar .tab.active") || {}).title === ${JSON.stringify(path)}`, "active");
    return `.pane.active`;
  }

  const pagesState = (pane) =>
    app.run(
      `return Array.from(document.querySelectorAll(arguments[0] + " .pdfpage")).map((p) => {
         const img = p.querySelector("img");
         return { w: p.offsetWidth, h: p.offsetHeight, src: img.getAttribute("src") || "",
                  loaded: !!(img.complete && img.naturalWidth), nw: img.naturalWidth };
       })`,
      pane,
    );

  it("takes the first page of the PDF named at start from the load that began with the page itself", async () => {
    const pane = await open(files.three);
    await until(`document.querySelector("${pane} .pdfpage img[src]")?.naturalWidth > 0`, "the first page is drawn");
    const seen = await app.run(
      `const img = document.querySelector(arguments[0] + " .pdfpage img");
       return { src: img.getAttribute("src"), fromStart: img.hasAttribute("data-start"), held: window.lkFirstPicture ?? null,
                others: document.querySelectorAll(arguments[0] + " .pdfpage img[data-start]").length };`,
      pane,
    );
    assert.match(seen.src, /page\?n=1&/);
    // the view took the element that began loading with the page, and the page holds it no more
    assert.equal(seen.fromStart, true, JSON.stringify(seen));
    assert.equal(seen.others, 1);
    assert.equal(seen.held, null);
  });

  it("shows every page's place at once from the page sizes, and draws the first page sharp at its shown width", async () => {
    const pane = await open(files.three);
    await until(`document.querySelector("${pane} .pdfpage img[src]")?.naturalWidth > 0`, "the first page is drawn");
    const pages = await pagesState(pane);
    assert.equal(pages.length, 3);
    const ratio = (p) => p.w / p.h;
    assert.ok(Math.abs(ratio(pages[0]) - 612 / 792) < 0.01, JSON.stringify(pages[0]));
    assert.ok(Math.abs(ratio(pages[1]) - 792 / 612) < 0.01, JSON.stringify(pages[1]));
    assert.ok(Math.abs(ratio(pages[2]) - 1) < 0.01, JSON.stringify(pages[2]));
    assert.match(pages[0].src, /^folioquill-pdf:\/\/[0-9a-f]{32}\/page\?n=1&w=\d+&/);
    const dpr = await app.run("return window.devicePixelRatio || 1");
    assert.ok(Math.abs(pages[0].nw - pages[0].w * dpr) <= 2, `picture ${pages[0].nw} for a page ${pages[0].w} px wide`);
    // no frame: the engine's own viewer is not used
    assert.equal(await app.run(`return document.querySelectorAll("${pane} iframe").length`), 0);
    assert.equal(await app.run(`return document.querySelector("${pane} .pdfpos").textContent`), "Page 1 of 3");
  });

  it("the text layer lies over the words and copies as text, line by line", async () => {
    const pane = await open(files.three);
    await until(`document.querySelectorAll("${pane} .pdfpage")[0]?.querySelector(".pdftext span")`, "text layer");
    const layer = await app.run(
      `const page = document.querySelectorAll(arguments[0] + " .pdfpage")[0];
       const t = page.querySelector(".pdftext");
       const r = document.createRange();
       r.selectNodeContents(t);
       const sel = getSelection();
       sel.removeAllRanges();
       sel.addRange(r);
       const copied = sel.toString();
       sel.removeAllRanges();
       const pr = page.getBoundingClientRect();
       // a line's words are one run; "Hello" is its first word
       const run = Array.from(t.querySelectorAll("span")).find((s) => s.textContent.startsWith("Hello "));
       const word = document.createRange();
       word.setStart(run.firstChild, 0);
       word.setEnd(run.firstChild, 5);
       const hello = word.getBoundingClientRect();
       return { copied, left: (hello.left - pr.left) / pr.width, top: (hello.top - pr.top) / pr.height,
                bottom: (hello.bottom - pr.top) / pr.height, width: hello.width / pr.width,
                spans: t.querySelectorAll("span").length };`,
      pane,
    );
    assert.equal(layer.copied.replace(/\r/g, ""), "Hello from a PDF\nsecond line here");
    // "Hello" starts 72 pt from the left; its baseline is 100 pt from the top of 792
    assert.ok(Math.abs(layer.left - 72 / 612) < 0.01, JSON.stringify(layer));
    assert.ok(layer.top < 100 / 792 && layer.bottom > 90 / 792, JSON.stringify(layer));
    // Helvetica's "Hello" at 24 pt is about 57 pt wide; the span is fitted to the box
    assert.ok(Math.abs(layer.width - 57 / 612) < 0.02, JSON.stringify(layer));
    assert.equal(layer.spans, 2, "a span per line, not per word");
    // Select all asks for every page's text, so the copy holds the whole document
    await app.run(`document.querySelector("${pane} .body").focus()`);
    await app.press("a", Key.CONTROL);
    await until(`document.querySelector("${pane} .pdfdoc").textContent.includes("Small")`, "all text layers");
  });

  it("zooms with the keys and Ctrl+wheel, draws again at the new width and keeps the old picture meanwhile", async () => {
    const pane = await open(files.three);
    await until(`document.querySelector("${pane} .pdfpage img[src]")?.naturalWidth > 0`, "drawn");
    const before = (await pagesState(pane))[0];
    const label = () => app.run(`return document.querySelector("${pane} .pdfzoom").textContent`);
    const fitLabel = await label();
    await app.run(`document.querySelector("${pane} .body").focus()`);
    await app.press("+");
    const zoomed = await until(
      `(() => { const p = document.querySelector("${pane} .pdfpage"); return p.offsetWidth > ${before.w} ? p.offsetWidth : 0; })()`,
      "the page grows",
    );
    assert.notEqual(await label(), fitLabel);
    // the old picture shows until the new one is there
    assert.ok((await pagesState(pane))[0].src !== "");
    const dpr = await app.run("return window.devicePixelRatio || 1");
    await until(
      `document.querySelector("${pane} .pdfpage img").naturalWidth >= ${Math.round(zoomed * dpr) - 2}`,
      "drawn again at the new width",
    );
    await app.press("-");
    await app.press("-");
    await until(`document.querySelector("${pane} .pdfpage").offsetWidth < ${before.w}`, "smaller than fit");
    await app.run(
      `document.querySelector("${pane} .body").dispatchEvent(new WheelEvent("wheel", { deltaY: -100, ctrlKey: true, bubbles: true, cancelable: true }))`,
    );
    await app.press("0");
    await until(`document.querySelector("${pane} .pdfzoom").textContent === ${JSON.stringify(fitLabel)}`, "back to fit");
  });

  it("draws only the pages near the view; the far ones come when scrolled to", async () => {
    const pane = await open(files.long);
    await until(`document.querySelector("${pane} .pdfpage img[src]")?.naturalWidth > 0`, "the first page");
    let pages = await pagesState(pane);
    assert.equal(pages.length, 40);
    const asked = pages.filter((p) => p.src).length;
    assert.ok(asked >= 1 && asked <= 4, `pages asked for at the top: ${asked}`);
    assert.equal(pages[39].src, "");
    await app.run(`const b = document.querySelector("${pane} .body"); b.scrollTop = b.scrollHeight;`);
    await until(`document.querySelectorAll("${pane} .pdfpage img")[39].naturalWidth > 0`, "the last page is drawn");
    await until(`/Page 40 of 40/.test(document.querySelector("${pane} .pdfpos").textContent)`, "position shown");
    pages = await pagesState(pane);
    assert.ok(pages.filter((p) => p.src).length <= 16, "pictures kept: " + pages.filter((p) => p.src).length);
  });

  it("gives text layers to the pages near the view; Find asks for every page's and finds on the last", async () => {
    const pane = await open(files.long);
    await until(`document.querySelectorAll("${pane} .pdfpage")[0]?.querySelector(".pdftext span")`, "the first page's text");
    const layers = () =>
      app.run(`return Array.from(document.querySelectorAll(arguments[0] + " .pdftext")).filter((t) => t.childElementCount > 0).length`, pane);
    await app.run(`const b = document.querySelector("${pane} .body"); b.scrollTop = 0;`);
    await sleep(500);
    const near = await layers();
    assert.ok(near >= 1 && near < 40, `text layers before Find: ${near}`);
    await app.run(`document.querySelector("${pane} .body").focus()`);
    await app.press("f", Key.CONTROL);
    await (await app.driver.findElement({ css: `${pane} .findbar input` })).sendKeys("number 40");
    await until(
      `Array.from(document.querySelectorAll("${pane} .pdftext")).every((t) => t.childElementCount > 0)`,
      "every page's text layer",
      20000,
    );
    await until(`document.querySelector("${pane} .findbar .cnt").textContent === "1 of 1"`, "found on the last page");
    await until(`/Page 40 of 40/.test(document.querySelector("${pane} .pdfpos").textContent)`, "the view at the match");
    await app.press(Key.ESCAPE);
  });

  it("lets the far pages' text layers go once Find closes, builds them again when scrolled to, and Find finds on every page again", async () => {
    const pane = await open(files.hundred);
    const built = () =>
      app.run(
        `return Array.from(document.querySelectorAll(arguments[0] + " .pdftext")).map((t, i) => t.childElementCount > 0 ? i + 1 : 0).filter(Boolean)`,
        pane,
      );
    const find = async (text) => {
      await app.run(`document.querySelector("${pane} .body").focus()`);
      await app.press("f", Key.CONTROL);
      const input = await app.driver.findElement({ css: `${pane} .findbar input` });
      await input.clear();
      await input.sendKeys(text);
    };
    await find("survey");
    await until(`document.querySelector("${pane} .findbar .cnt").textContent === "1 of 100"`, "a match on every page", 30000);
    assert.equal((await built()).length, 100);
    // while the bar is open, stepping to the last match finds its layer there
    await app.press(Key.F3, Key.SHIFT);
    await until(`document.querySelector("${pane} .findbar .cnt").textContent === "100 of 100"`, "the last match");
    await until(`/Page 100 of 100/.test(document.querySelector("${pane} .pdfpos").textContent)`, "the view at the last page");
    await app.press(Key.ESCAPE);
    const count = `Array.from(document.querySelectorAll("${pane} .pdftext")).filter((t) => t.childElementCount > 0).length`;
    await until(`${count} <= 10`, "only the near pages' layers kept");
    let now = await built();
    assert.ok(now.includes(100) && !now.includes(50), `layers kept at the end: ${now}`);
    await app.run(`const b = document.querySelector("${pane} .body"); b.scrollTop = b.querySelectorAll(".pdfpage")[49].offsetTop;`);
    await until(`/Leaf 50 of/.test(document.querySelectorAll("${pane} .pdftext")[49].textContent)`, "the middle page's text back");
    await until(`${count} <= 10`, "only the near pages' layers kept");
    now = await built();
    assert.ok(now.includes(50) && !now.includes(1), `layers kept in the middle: ${now}`);
    // opened again, Find sees every page at once, from the text kept per page
    await find("Leaf 100 of");
    await until(`document.querySelector("${pane} .findbar .cnt").textContent === "1 of 1"`, "found on the last page again");
    await until(`/Page 100 of 100/.test(document.querySelector("${pane} .pdfpos").textContent)`, "the view at the match");
    await app.press(Key.ESCAPE);
    // Select all holds every layer while the selection stands, and lets go with it
    await app.run(`document.querySelector("${pane} .body").focus()`);
    await app.press("a", Key.CONTROL);
    await until(`${count} === 100`, "every layer for the selection");
    await app.run(`const b = document.querySelector("${pane} .body"); b.scrollTop = b.querySelectorAll(".pdfpage")[30].offsetTop;`);
    await sleep(500);
    assert.equal((await built()).length, 100);
    assert.match(await app.run(`return getSelection().toString()`), /Leaf 1 of[\s\S]*Leaf 100 of/);
    await app.run(`getSelection().removeAllRanges()`);
    await until(`${count} <= 10`, "the far layers gone with the selection");
  });

  it("password-protected, damaged and fake PDFs show a notice instead of pages", async () => {
    const cases = [
      [files.locked, "Cannot show this PDF: this PDF is protected by a password. "],
      [files.damaged, "Cannot show this PDF: this PDF is damaged and cannot be shown: "],
      [files.fake, "Cannot show this PDF: not a PDF file: " + files.fake + ". "],
    ];
    for (const [path, text] of cases) {
      const pane = await open(path);
      const shown = await until(`document.querySelector("${pane} .notice")?.textContent`, "notice for " + path);
      assert.ok(shown.startsWith(text), shown);
      assert.match(shown, /Open in its application/);
      assert.equal(await app.run(`return document.querySelectorAll("${pane} .pdfpage").length`), 0);
    }
  });

  it("the picture door serves pages of PDFs only, and only with the window's key", async () => {
    const info = await app.call("lkPdfInfo", files.three);
    assert.equal(info.ok, true, JSON.stringify(info));
    assert.deepEqual(info.value.pages, [[612, 792], [792, 612], [300, 300]]);
    const base = info.value.base;
    const load = (url) =>
      app.runAsync(
        `return await new Promise((done) => {
           const i = new Image();
           i.onload = () => done("loaded " + i.naturalWidth);
           i.onerror = () => done("refused");
           i.src = arguments[0];
         });`,
        url,
      );
    const enc = encodeURIComponent;
    const cases = [
      [`${base}page?n=1&w=100&path=${enc(files.three)}`, "loaded 100"],
      [`${base}page?n=3&w=50&path=${enc(files.three)}`, "loaded 50"],
      [`folioquill-pdf://${"0".repeat(32)}/page?n=1&w=100&path=${enc(files.three)}`, "refused"],
      [`${base}page?n=1&w=100&path=${enc(files.notes)}`, "refused"],
      [`${base}page?n=1&w=100&path=${enc("/etc/passwd")}`, "refused"],
      [`${base}page?n=9&w=100&path=${enc(files.three)}`, "refused"],
      [`${base}page?n=1&w=100&path=${enc(files.locked)}`, "refused"],
    ];
    for (const [url, want] of cases) assert.equal(await load(url), want, url);
  });

  it("printing first draws every page at print size, then prints", async () => {
    const pane = await open(files.long);
    await until(`document.querySelector("${pane} .pdfpage img[src]")?.naturalWidth > 0`, "drawn");
    await app.run(`window.__printed = null;
      window.print = () => { window.__printed = Array.from(document.querySelectorAll(".pane.active .pdfpage img"))
        .map((i) => i.complete ? i.naturalWidth : 0); };`);
    await app.press("p", Key.CONTROL);
    const widths = await until(`window.__printed`, "print called", 150000);
    assert.equal(widths.length, 40);
    // 612 pt at 150 dots per inch, or the sharper picture a page had already
    assert.ok(widths.every((w) => w >= 1275), JSON.stringify(widths));
    assert.equal(widths[20], 1275, "a page never shown is drawn for the print");
  });
});
