// Each kind of document gets its own pane, shown by the real web view.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { pathToFileURL } from "node:url";
import { Home, launch } from "./harness.mjs";
import * as fixtures from "./fixtures.mjs";

// The address a document is read at: through the host's door, never a file URL.
const docAddress = (path) => new RegExp("^folioquill-doc://[0-9a-f]{32}" + pathToFileURL(path).pathname.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + "$");

describe("document panes", () => {
  let home;
  let app;
  const files = {};

  before(async () => {
    home = new Home();
    files.png = home.file("picture.png", fixtures.png(30, 20));
    files.font = home.file("Sans.ttf", fixtures.font());
    files.wav = home.file("tone.wav", fixtures.wav(0.5));
    files.html = home.file(
      "page.html",
      '<!doctype html><title>t</title><h1 id="t">Preview heading</h1>' +
        '<script>document.body.append(Object.assign(document.createElement("p"), { id: "ran" }))</script>',
    );
    app = await launch(home, { args: Object.values(files) });
  });
  after(() => home && home.cleanup());

  // Clicks the tab button, as a user does, and answers the active pane.
  async function show(path) {
    await app.run(
      `Array.from(document.querySelectorAll("#tabbar .tab")).find((b) => b.title === arguments[0]).click()`,
      path,
    );
    assert.equal((await app.tabs()).find((t) => t.active).path, path);
    return ".pane.active[data-id]";
  }

  // Polls a page expression until it is truthy.
  const until = (expr, what, timeout = 10000) => app.until(expr, what, timeout);

  it("picture: the image, decoded at its size", async () => {
    const pane = await show(files.png);
    const img = await until(
      `(() => { const i = document.querySelector("${pane} img");
         return i && i.complete && i.naturalWidth ? [i.src, i.naturalWidth, i.naturalHeight] : null; })()`,
      "the picture loads",
    );
    assert.match(img[0], docAddress(files.png));
    assert.deepEqual(img.slice(1), [30, 20]);
  });

  it("font: the specimen in a face of its own, loaded from the file", async () => {
    const pane = await show(files.font);
    const sheet = await until(
      `(() => {
        const w = document.querySelector("${pane} .fontwrap");
        if (!w) return null;
        const row = w.querySelector(".fontrow span:not(.sz)");
        const family = row.style.fontFamily.split(",")[0].replace(/"/g, "");
        const face = Array.from(document.fonts).find((f) => f.family.replace(/"/g, "") === family);
        if (!face || face.status !== "loaded") return null;
        return {
          name: w.querySelector(".fontname").textContent,
          sample: w.querySelector("input.fontsample").value,
          sizes: Array.from(w.querySelectorAll(".fontrow .sz")).map((s) => s.textContent),
          alpha: w.querySelector(".fontalpha").textContent.split("\\n")[0],
          notice: !!document.querySelector("${pane} .notice"),
        };
      })()`,
      "the font face loads",
    );
    assert.deepEqual(sheet, {
      name: "Sans.ttf",
      sample: "The quick brown fox jumps over the lazy dog. 0123456789",
      sizes: ["12px", "16px", "20px", "28px", "40px", "56px", "80px"],
      alpha: "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
      notice: false,
    });
  });

  it("audio: a player on the file that reads its length", async () => {
    const pane = await show(files.wav);
    const audio = await until(
      `(() => { const a = document.querySelector("${pane} .mediawrap audio");
         return a && a.readyState >= 1 ? { src: a.src, controls: a.controls, duration: a.duration, error: a.error && a.error.code } : null; })()`,
      "the audio metadata loads",
    );
    // read through the door, played from a blob (the player takes no other address)
    assert.match(audio.src, /^blob:folioquill:\/\/app\//);
    assert.equal(audio.controls, true);
    assert.equal(audio.error, null);
    assert.ok(Math.abs(audio.duration - 0.5) < 0.05, "duration " + audio.duration);

    // It plays to the end (through the null sound device) when a click asks.
    await app.run(
      `const b = document.createElement("button");
       b.id = "play-probe";
       b.textContent = "play";
       b.style.cssText = "position: fixed; top: 0; left: 0; z-index: 99";
       b.onclick = () => { window.__played = document.querySelector(arguments[0] + " audio").play().then(() => "playing", (e) => String(e)); };
       document.body.append(b);`,
      pane,
    );
    await app.driver.findElement({ id: "play-probe" }).click();
    const played = await until(
      `document.querySelector("${pane} audio").ended && window.__played`,
      "the audio plays to its end",
    );
    assert.equal(await app.runAsync(`return await window.__played`), "playing", String(played));
    await app.run(`document.getElementById("play-probe").remove()`);
  });

  it("HTML: coloured source beside a preview in which the page's script does not run", async () => {
    const pane = await show(files.html);
    const view = await app.run(
      `const p = document.querySelector(arguments[0]);
       const f = p.querySelector(".fmt iframe.frame");
       return {
         source: p.querySelector(".raw pre.src code").textContent,
         coloured: p.querySelectorAll(".raw pre.src code span[class^='hljs-']").length > 0,
         browserButton: Array.from(p.querySelectorAll(".codebar button")).some((b) => b.textContent === "Open in browser"),
         sandbox: f.getAttribute("sandbox"),
         src: f.src };`,
      pane,
    );
    assert.match(view.source, /<h1 id="t">Preview heading<\/h1>/);
    assert.equal(view.coloured, true);
    assert.equal(view.browserButton, true);
    assert.equal(view.sandbox, "allow-same-origin");
    assert.match(view.src, docAddress(files.html));

    const frame = await app.driver.findElement({ css: pane + " .fmt iframe.frame" });
    await app.driver.switchTo().frame(frame);
    try {
      const inside = await until(
        `document.readyState === "complete" && document.getElementById("t") ? { h1: document.getElementById("t").textContent, ran: !!document.getElementById("ran") } : null`,
        "the preview loads",
      );
      assert.deepEqual(inside, { h1: "Preview heading", ran: false });
    } finally {
      await app.driver.switchTo().defaultContent();
    }
  });
});
