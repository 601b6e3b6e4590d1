// The picture view and its recognised text, on pictures drawn for the test
// with ImageMagick (a GPS position written with exiv2), in the real program.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync, unlinkSync } from "node:fs";
import { join } from "node:path";
import { Home, launch, sleep, recordingHandler, startAgain } from "./harness.mjs";

const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const magick = (...args) => execFileSync("convert", args, { stdio: ["ignore", "ignore", "inherit"] });

function textPicture(path, w, h, lines, size = 28) {
  const args = ["-size", `${w}x${h}`, "xc:white", "-fill", "black", "-font", FONT, "-pointsize", String(size)];
  lines.forEach((line, i) => args.push("-draw", `text 40,${60 + i * size * 2} '${line.replace(/'/g, "\\'")}'`));
  magick(...args, path);
}

describe("pictures", () => {
  let home;
  let app;
  const p = {};
  let recorded;

  before(async () => {
    home = new Home();
    const dir = home.folder("album");
    p.small = join(dir, "a-small.png");
    p.large = join(dir, "b-large.jpg");
    p.sideways = join(dir, "c-sideways.jpg");
    p.gps = join(dir, "d-gps.jpg");
    p.shot = join(dir, "e-screenshot.png");
    magick("-size", "400x300", "gradient:#3a6ea5-#e0e8f0", p.small);
    magick("-size", "4000x3000", "plasma:fractal", "-quality", "70", p.large);
    magick("-size", "600x300", "xc:#8fbc8f", "-quality", "90", p.sideways);
    execFileSync("exiv2", ["-q", "-M", "set Exif.Image.Orientation Short 6", p.sideways]);
    magick("-size", "640x480", "xc:#d2b48c", "-quality", "90", p.gps);
    execFileSync("exiv2", [
      "-q",
      "-M", "set Exif.GPSInfo.GPSLatitudeRef N",
      "-M", "set Exif.GPSInfo.GPSLatitude 51/1 30/1 0/1",
      "-M", "set Exif.GPSInfo.GPSLongitudeRef W",
      "-M", "set Exif.GPSInfo.GPSLongitude 0/1 7/1 30/1",
      p.gps,
    ]);
    textPicture(p.shot, 1000, 420, [
      "Quarterly report for Northwind",
      "Write to sales@northwind-example.com",
      "Visit www.northwind-example.org today",
      "Call +44 20 7946 0958",
    ]);
    p.lonely = home.file("lonely/only.png", readFileSync(p.small));
    // web addresses go to a handler that writes them down
    recorded = recordingHandler(home, ["x-scheme-handler/https"]);
    app = await launch(home, { args: [p.small] });
  });
  after(() => home && home.cleanup());

  const until = (expr, what, timeout = 10000) => app.until(expr, what, timeout);

  const PANE = ".pane.active";
  const view = () =>
    app.run(`const v = document.querySelector("${PANE} .imgview"); if (!v) return null;
      const img = v.querySelector(".imginner img"), st = v.querySelector(".imgstage"), inner = v.querySelector(".imginner");
      const lang = v.querySelectorAll(".imgbar .lang");
      return { w: parseFloat(inner.style.width), h: parseFloat(inner.style.height),
        boxW: parseFloat(v.querySelector(".imgbox").style.width), boxH: parseFloat(v.querySelector(".imgbox").style.height),
        transform: inner.style.transform, stageW: st.clientWidth, stageH: st.clientHeight,
        natW: img ? img.naturalWidth : 0, natH: img ? img.naturalHeight : 0,
        pos: lang[0].textContent, zoom: lang[1].textContent,
        prev: v.querySelector(".imgbar .seg button").disabled, next: v.querySelectorAll(".imgbar .seg button")[1].disabled,
        name: document.querySelector("#tabbar .tab.active .nm").textContent,
        thumbs: v.querySelectorAll(".thumb").length, cur: (v.querySelector(".thumb.cur .nm") || {}).textContent };`);
  const click = (selector) => app.run(`document.querySelector(arguments[0]).click()`, `${PANE} ${selector}`);
  const clickButton = (label) =>
    app.run(
      `Array.from(document.querySelectorAll("${PANE} button")).find((b) => b.textContent === arguments[0]).click()`,
      label,
    );
  // A click as a user makes it: the clipboard answers only to those.
  const userClick = async (label) => {
    for (const b of await app.driver.findElements({ css: `${PANE} button` })) {
      if ((await b.getText()) === label) return b.click();
    }
    assert.fail("no button " + label);
  };
  const waitNameOnly = (name) => until(`document.querySelector("#tabbar .tab.active .nm").textContent === ${JSON.stringify(name)}`, "shows " + name);
  const waitName = (name) => until(`document.querySelector("#tabbar .tab.active .nm").textContent === ${JSON.stringify(name)} && document.querySelector("${PANE} .imginner img").complete && parseFloat(document.querySelector("${PANE} .imginner").style.width) > 0`, "shows " + name);

  it("fits a small picture at 100 %, lists the folder and its position", async () => {
    await until(`document.querySelectorAll("${PANE} .thumb").length === 5`, "five thumbnails");
    await waitName("a-small.png");
    const v = await view();
    assert.deepEqual([v.w, v.h, v.zoom, v.pos, v.prev, v.next, v.cur], [400, 300, "100%", "1 of 5", true, false, "a-small.png"]);
    const dims = await app.run(`return Array.from(document.querySelectorAll("${PANE} .imginfo dd")).map((d) => d.textContent)`);
    assert.ok(dims.includes("400 \u00d7 300 px"), JSON.stringify(dims));
    // the thumbnails load once the picture is drawn; each one's tooltip names its size
    await until(`Array.from(document.querySelectorAll("${PANE} .thumb img")).every((i) => i.complete && i.naturalWidth > 0)`, "thumbnails drawn");
    assert.match(await app.run(`return document.querySelector("${PANE} .thumb").title`), /^a-small\.png \u00b7 \d+(\.\d)? KB$/);
  });

  it("fits a large picture with 12 px to spare, turns and zooms within bounds", async () => {
    await app.press("\uE014"); // ArrowRight
    await waitName("b-large.jpg");
    let v = await view();
    const fit = Math.min((v.stageW - 24) / 4000, (v.stageH - 24) / 3000, 1);
    assert.equal(v.w, Math.round(4000 * fit));
    assert.equal(v.zoom, Math.round(fit * 100) + "%");
    const dims = await app.run(`return Array.from(document.querySelectorAll("${PANE} .imginfo dd")).map((d) => d.textContent)`);
    assert.ok(dims.includes("4000 \u00d7 3000 px \u00b7 12.0 MP"), JSON.stringify(dims));

    await app.press("r");
    v = await view();
    const turned = Math.min((v.stageW - 24) / 3000, (v.stageH - 24) / 4000, 1);
    assert.equal(v.w, Math.round(4000 * turned));
    assert.deepEqual([v.boxW, v.boxH], [v.h, v.w]);
    assert.match(v.transform, /rotate\(90deg\)/);
    for (let i = 0; i < 3; i++) await app.press("r");
    v = await view();
    assert.match(v.transform, /rotate\(0deg\)/);
    assert.equal(v.w, Math.round(4000 * fit));

    await clickButton("1:1");
    for (let i = 0; i < 16; i++) await app.press("+");
    assert.equal((await view()).zoom, "2000%");
    for (let i = 0; i < 30; i++) await app.press("-");
    assert.equal((await view()).zoom, "5%");
    await app.press("0");
    assert.equal((await view()).zoom, Math.round(fit * 100) + "%");
  });

  it("stepping keeps a zoom of 300 % and resets the rotation", async () => {
    await clickButton("1:1");
    for (let i = 0; i < 5; i++) await clickButton("+"); // 1.25^5: 305 %
    await app.press("r");
    const before = await view();
    assert.equal(before.zoom, "305%");
    await app.press("\uE014");
    await waitName("c-sideways.jpg");
    const v = await view();
    assert.equal(v.zoom, "305%");
    assert.match(v.transform, /rotate\(0deg\)/);
    // the upright size of a photo stored sideways
    assert.deepEqual([v.natW, v.natH], [300, 600]);
    await app.press("\uE011"); // Home
    await waitName("a-small.png");
    await app.press("\uE010"); // End
    await waitName("e-screenshot.png");
    assert.equal((await view()).next, true);
    await app.press("0");
  });

  it("a picture with a position opens the map; Copy path and Copy image reach the clipboard", async () => {
    await app.press("\uE012"); // ArrowLeft
    await waitName("d-gps.jpg");
    await until(`Array.from(document.querySelectorAll("${PANE} .infoacts button")).some((b) => b.textContent.includes("Where it was taken"))`, "the GPS button");
    await clickButton("\uD83D\uDCCD Where it was taken");
    // the recording handler gets the address
    const end = Date.now() + 10000;
    let seen = "";
    while (Date.now() < end && !seen.trim()) {
      seen = existsSync(recorded) ? readFileSync(recorded, "utf8") : "";
      await sleep(100);
    }
    assert.equal(seen.trim(), "https://www.google.com/maps/search/?api=1&query=51.5%2C-0.125");

    await userClick("Copy path");
    await until(`document.getElementById("toast").textContent === "Path copied"`, "the path toast");
    const text = spawnSync("xclip", ["-selection", "clipboard", "-o"], { env: home.env, encoding: "utf8", timeout: 5000 });
    assert.equal(text.stdout, p.gps);

    await userClick("Copy image");
    await until(`document.getElementById("toast").textContent === "Image copied"`, "the image toast");
    const targets = spawnSync("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { env: home.env, encoding: "utf8", timeout: 5000 });
    assert.match(targets.stdout, /image\/png/);
    const png = spawnSync("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { env: home.env, timeout: 10000 });
    const out = join(home.root, "copied.png");
    writeFileSync(out, png.stdout);
    assert.equal(execFileSync("identify", ["-format", "%m %w %h", out], { encoding: "utf8" }), "PNG 640 480");

    // a picture deleted meanwhile: the host's error, nothing copied
    const gone = home.file("album/zz-gone.png", readFileSync(p.small));
    unlinkSync(gone);
    const r = await app.call("lkCopyImage", gone);
    assert.deepEqual([r.ok, r.error], [false, "file not found: " + gone]);
  });

  it("with no sibling pictures both buttons are disabled and no position shows", async () => {
    // a folder of its own, never opened: handed over as a later start would
    startAgain(home, [p.lonely]);
    await waitName("only.png");
    await until(`document.querySelectorAll("${PANE} .thumb").length === 1`, "one thumbnail");
    const v = await view();
    assert.deepEqual([v.pos, v.prev, v.next], ["", true, true]);
    await app.press("\uE010");
    await app.press("\uE011");
    assert.equal((await view()).name, "only.png");
    await app.press("\uE011");
  });

  it("Analyze image lists the lines with links and marks them; a failure can be read again", async () => {
    await app.runAsync(`await window.lk.openPaths([arguments[0]])`, p.shot);
    await waitName("e-screenshot.png");
    await clickButton("Analyze image");
    await until(`document.querySelectorAll("${PANE} .ocrline").length >= 4`, "four lines", 60000);
    const got = await app.run(`const v = document.querySelector("${PANE}");
      return { lines: Array.from(v.querySelectorAll(".ocrline")).map((r) => r.firstChild ? r.textContent.replace(/[\\u29c9\\ud83d\\udccd\\ud83d\\udd0d]+$/u, "") : ""),
        kinds: Array.from(v.querySelectorAll(".ocrline a.ent")).map((a) => a.className),
        marks: v.querySelectorAll(".ocrlayer .ocrmark").length, linkMarks: v.querySelectorAll(".ocrlayer .ocrmark.link").length,
        summary: v.querySelector(".ocrtools .muted").textContent,
        head: v.querySelector(".ocrbox h4").textContent };`);
    assert.equal(got.head, "Text in the picture");
    assert.match(got.lines[0], /Quarterly report for Northwind/);
    assert.deepEqual(got.kinds, ["ent email", "ent url", "ent phone"]);
    assert.equal(got.marks, 4);
    assert.equal(got.linkMarks, 3);
    assert.match(got.summary, /^4 lines, 3 links \u00b7 en/);

    // a refused request shows the host's text, and Read again asks again
    const shot = readFileSync(p.shot);
    unlinkSync(p.shot);
    await clickButton("Read again");
    await until(`(document.querySelector("${PANE} .ocrbox .empty") || {}).textContent === "file not found: " + ${JSON.stringify(p.shot)}`, "the refusal");
    writeFileSync(p.shot, shot);
    // the failure leaves no tools: ask through the bar's button
    await clickButton("Analyze image");
    await until(`document.querySelectorAll("${PANE} .ocrline").length >= 4`, "read again", 60000);
    // a picture of the panel for a person to look at; WebKit's screenshot can
    // wait for a frame for ever on a loaded machine, so only when asked for
    if (process.env.FQ_E2E_SHOTS) {
      await sleep(200);
      writeFileSync(join(process.env.FQ_E2E_SHOTS, "ocr-panel.png"), await app.driver.takeScreenshot(), "base64");
    }
  });

  it("the engine taints a canvas drawn from a picture file, so the host copies pictures", async () => {
    const r = await app.runAsync(`const img = document.querySelector("${PANE} .imginner img");
      const c = document.createElement("canvas"); c.width = 10; c.height = 10;
      c.getContext("2d").drawImage(img, 0, 0);
      try { c.toDataURL("image/png"); return "readable"; } catch (e) { return e.name; }`);
    assert.equal(r, "SecurityError");
  });

  it("a picture the web view cannot show leaves the notice, the bar and the panel", async () => {
    const broken = home.file("album/f-broken.png", "not a picture at all");
    await app.runAsync(`await window.lk.openPaths([arguments[0]])`, broken);
    await waitNameOnly("f-broken.png");
    await until(`(document.querySelector("${PANE} .imgstage .notice") || {}).textContent === "This image could not be shown."`, "the notice");
    assert.ok(await app.run(`return !!document.querySelector("${PANE} .imgbar") && !!document.querySelector("${PANE} .imgside .imginfo dl")`));
    // recognition of it answers an error under the heading, never a hung tab
    await clickButton("Analyze image");
    const text = await until(`(() => { const e = document.querySelector("${PANE} .ocrbox .empty"); return e && e.textContent !== "Reading the text\u2026" ? e.textContent : null; })()`, "an error", 30000);
    assert.ok(text.length > 0);
  });
});
