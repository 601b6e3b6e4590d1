// What a user sees on the way to a document: no welcome screen while the
// start sequence opens one, and a large picture drawn first from a copy the
// host decoded at the stage's size, then from the file itself, with a
// thumbnail from a small copy.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { statSync } from "node:fs";
import { join } from "node:path";
import { Home, launch, sleep, startAgain } from "./harness.mjs";

const magick = (...args) => execFileSync("convert", args, { stdio: ["ignore", "ignore", "inherit"] });

describe("first paint", () => {
  let home;
  let app;
  const p = {};

  before(async () => {
    home = new Home();
    const dir = home.folder("shots");
    p.md = home.file("notes/long.md", "# Long notes\n\n" + "A paragraph with *some* text and a [link](x.md).\n\n".repeat(3000));
    // grain keeps the JPEG large, as a camera's is
    p.large = join(dir, "large.jpg");
    magick("-size", "4000x3000", "xc:gray", "+noise", "Random", "-quality", "85", p.large);
    assert.ok(statSync(p.large).size > 2 * 1024 * 1024, "the large picture is large");
    p.small = join(dir, "small.png");
    magick("-size", "400x300", "gradient:#3a6ea5-#e0e8f0", p.small);
    p.text = home.file("shots/readme.txt", "not a picture");
    app = await launch(home, { args: [p.md] });
  });
  after(() => home && home.cleanup());

  const until = (expr, what, timeout = 20000) => app.until(expr, what, timeout);

  const welcomeShown = `(() => { const w = document.getElementById("welcome");
    return !!w && w.offsetParent !== null && getComputedStyle(w).visibility !== "hidden"; })()`;

  it("never shows the welcome screen while the start sequence opens documents, nor the tree before the document", async () => {
    // Loading the page again runs the start sequence with the same file; the
    // old page may still answer a moment after the reload is asked for, so it
    // is marked and its answers are left out.
    await app.run("window.__oldPage = true; location.reload()");
    const seen = [];
    for (;;) {
      const s = await app.run(`return { old: window.__oldPage === true, welcome: ${welcomeShown}, ready: document.body.dataset.ready === "1",
        tabs: document.querySelectorAll("#tabbar .tab").length,
        doc: !!document.querySelector(".pane.active h1"), tree: document.querySelectorAll("#tree .row").length }`);
      if (s.old) continue;
      seen.push(s);
      if (s.ready) break;
    }
    assert.ok(seen.every((s) => !s.welcome), JSON.stringify(seen));
    assert.ok(seen.every((s) => s.doc || !s.tree), "the tree waits for the document: " + JSON.stringify(seen));
    assert.equal(seen[seen.length - 1].tabs, 1);
    assert.ok(await app.run(`return !!document.querySelector(".pane.active h1")`), "the document is shown");
    // once ready, the tree lists the document's folder with its row marked
    const tree = await app.run(`return { name: document.getElementById("folderName").textContent,
      active: (document.querySelector("#tree .row.active") || {}).dataset?.path || "" }`);
    assert.deepEqual(tree, { name: "notes", active: p.md });
  });

  it("paints a long document's first screens before the rest of it is laid out", async () => {
    await app.waitReady();
    const [painted, rest, blocks] = await app.run(`return [
      (performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint") || {}).startTime,
      (performance.getEntriesByName("document rest")[0] || {}).startTime,
      document.querySelectorAll(".pane.active article > p").length]`);
    assert.equal(blocks, 3000, "all of it is in once the page is ready");
    assert.ok(painted > 0 && rest > painted, `the first paint (${painted} ms) comes before the rest (${rest} ms)`);
  });

  it("shows the welcome screen once nothing is left to open", async () => {
    await app.run(`document.querySelector("#tabbar .tab.active .x").click()`);
    await until(welcomeShown, "the welcome screen after the last tab closed");
    assert.equal(await app.run(`return document.body.classList.contains("starting")`), false);
  });

  // The sources the picture element takes, in order.
  const watchSources = () =>
    app.run(`window.__sources = [];
      new MutationObserver((list) => {
        for (const m of list) {
          if (m.type === "attributes" && m.target.matches(".imginner img")) window.__sources.push(m.target.getAttribute("src"));
          for (const n of m.addedNodes || []) {
            const img = n.querySelector && n.querySelector(".imginner img");
            if (img && img.getAttribute("src")) window.__sources.push(img.getAttribute("src"));
          }
        }
      }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["src"] });`);

  it("draws a large picture from a stage-sized copy, and from the file once shown larger than the copy", async () => {
    await watchSources();
    startAgain(home, [p.large]);
    await until(`(() => { const img = document.querySelector(".pane.active .imginner img");
      return !!img && img.complete && img.naturalWidth > 0 && img.getAttribute("src").startsWith("data:"); })()`, "the copy");
    // fitted, the copy is as sharp as the file would be: the file is left alone
    await sleep(1500);
    let sources = await app.run("return window.__sources");
    assert.equal(sources.length, 1, JSON.stringify(sources.map((s) => s.slice(0, 30))));
    assert.match(sources[0], /^data:image\/jpeg;base64,/);
    const v = await app.run(`const v = document.querySelector(".pane.active .imgview");
      return { dims: Array.from(v.querySelectorAll(".imginfo dd")).map((d) => d.textContent),
        w: parseFloat(v.querySelector(".imginner").style.width), h: parseFloat(v.querySelector(".imginner").style.height),
        stageW: v.querySelector(".imgstage").clientWidth, stageH: v.querySelector(".imgstage").clientHeight }`);
    assert.ok(v.dims.includes("4000 \u00d7 3000 px \u00b7 12.0 MP"), JSON.stringify(v.dims));
    // fitted to the stage at the full picture's shape
    assert.ok(Math.abs(v.w / v.h - 4 / 3) < 0.01 && v.w <= v.stageW && v.h <= v.stageH, JSON.stringify(v));
    // the copy itself is no larger than the documents' area less the side panel, and large enough for the stage
    const copy = await app.runAsync(`const img = new Image(); img.src = arguments[0]; await img.decode();
      return [img.naturalWidth, img.naturalHeight];`, sources[0]);
    const dpr = await app.run("return window.devicePixelRatio || 1");
    const area = await app.run(`const c = document.getElementById("content"); return [c.clientWidth, c.clientHeight]`);
    assert.ok(copy[0] <= (area[0] - 320) * dpr + 1 && copy[1] <= area[1] * dpr + 1, JSON.stringify({ copy, area }));
    assert.ok(copy[0] + 1 >= v.w * dpr && copy[1] + 1 >= v.h * dpr, JSON.stringify({ copy, v }));
    // its thumbnail is the copy itself, never the whole picture decoded again
    const thumb = await currentThumb();
    assert.equal(thumb.src, sources[0].slice(0, 40));
    assert.deepEqual([thumb.w, thumb.h], copy);
    // actual pixels need more than the copy has: the file takes its place
    await app.run(`document.querySelector(".pane.active .imgbar button[title^='Actual pixels']").click()`);
    await until(`(() => { const img = document.querySelector(".pane.active .imginner img");
      return !!img && img.complete && img.naturalWidth === 4000; })()`, "the full picture");
    sources = await app.run("return window.__sources");
    assert.match(sources[sources.length - 1], /^folioquill-doc:\/\/.*large\.jpg$/);
    assert.equal(await app.run(`return document.querySelector(".pane.active .imgbar .lang:last-of-type").textContent`), "100%");
  });

  const currentThumb = async () => {
    await until(`(() => { const t = document.querySelector(".pane.active .thumb.cur img");
      return !!t && !!t.getAttribute("src") && t.complete && t.naturalWidth > 0; })()`, "the current picture's thumbnail");
    return app.run(`const t = document.querySelector(".pane.active .thumb.cur img");
      return { src: t.getAttribute("src").slice(0, 40), w: t.naturalWidth, h: t.naturalHeight }`);
  };

  it("draws a small picture from the file alone", async () => {
    await watchSources();
    startAgain(home, [p.small]);
    await until(`(() => { const img = document.querySelector(".pane.active .imginner img");
      return !!img && img.complete && img.naturalWidth === 400; })()`, "the small picture");
    const sources = await app.run("return window.__sources");
    assert.ok(sources.length >= 1 && sources.every((s) => s.startsWith("folioquill-doc://")), JSON.stringify(sources));
    assert.match((await currentThumb()).src, /^folioquill-doc:\/\//);
  });

  it("answers the stand-in's errors as text", async () => {
    const cases = [
      [[p.text, 800, 600], "not a picture: " + p.text],
      // beside the opened pictures, so the window may ask and finds nothing
      [[join(home.docs, "shots", "gone.jpg"), 800, 600], "file not found: " + join(home.docs, "shots", "gone.jpg")],
      [[join(home.docs, "gone.jpg"), 800, 600], "this file was not opened in Folioquill"],
      [[p.large, 4, 600], "the box must be between 16 and 8192 pixels wide and high"],
    ];
    for (const [args, error] of cases) {
      const r = await app.call("lkPicturePreview", ...args);
      assert.deepEqual([r.ok, r.error], [false, error], JSON.stringify(args));
    }
    const small = await app.call("lkPicturePreview", p.small, 800, 600);
    assert.deepEqual(small.value, { full: true, width: 400, height: 300 });
  });
});
