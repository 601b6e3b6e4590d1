// The picture view under a real pointer (xdotool through X, GTK and WebKit):
// dragging, Ctrl and the wheel, double-clicks, clicks on the marks of
// recognised lines; and the recognised text's copy and per-line actions.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Home, launch, sleep, recordingHandler } from "./harness.mjs";

const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const magick = (...args) => execFileSync("convert", args, { stdio: ["ignore", "ignore", "inherit"] });
const PANE = ".pane.active";

const xdo = (...args) => execFileSync("xdotool", args.map(String));
// The program's shown window, for xdotool.
function windowOf(app) {
  const win = spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(app.pid)], { encoding: "utf8" })
    .stdout.trim().split("\n")[0];
  assert.ok(win, "no window");
  return win;
}
// The middle of an element in the window's pixels (the view fills the window).
async function middleOf(app, selector) {
  const r = await app.run(`const r = document.querySelector(arguments[0]).getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]`, selector);
  assert.ok(r, "no " + selector);
  return r;
}
async function pointerTo(app, win, selector) {
  const [x, y] = await middleOf(app, selector);
  xdo("mousemove", "--window", win, x, y);
  await sleep(150);
}
const stageOf = (app) =>
  app.run(`const s = document.querySelector("${PANE} .imgstage"), inner = s.querySelector(".imginner");
    return { w: parseFloat(inner.style.width), zoom: document.querySelectorAll("${PANE} .imgbar .lang")[1].textContent,
             left: s.scrollLeft, top: s.scrollTop, maxLeft: s.scrollWidth - s.clientWidth, maxTop: s.scrollHeight - s.clientHeight }`);

describe("pictures under the pointer", () => {
  let home;
  let app;
  let recorded;
  let win;
  const p = {};

  before(async () => {
    home = new Home();
    const dir = home.folder("album");
    p.large = join(dir, "a-large.jpg");
    p.shot = join(dir, "b-shot.png");
    magick("-size", "3000x2000", "plasma:fractal", "-quality", "70", p.large);
    const lines = [
      "Quarterly report for Northwind",
      "Write to sales@northwind-example.com",
      "Visit www.northwind-example.org today",
      "Call +44 20 7946 0958",
    ];
    const args = ["-size", "1000x420", "xc:white", "-fill", "black", "-font", FONT, "-pointsize", "28"];
    lines.forEach((line, i) => args.push("-draw", `text 40,${60 + i * 56} '${line}'`));
    magick(...args, p.shot);
    recorded = recordingHandler(home, ["x-scheme-handler/https"]);
    app = await launch(home, { args: [p.large] });
    win = windowOf(app);
  });
  after(() => home && home.cleanup());

  const until = (expr, what, timeout = 10000) => app.until(expr, what, timeout);

  const middle = (selector) => middleOf(app, selector);
  const pointAt = (selector) => pointerTo(app, win, selector);
  const stage = () => stageOf(app);
  const clipboard = () =>
    spawnSync("xclip", ["-selection", "clipboard", "-o"], { env: home.env, encoding: "utf8", timeout: 5000 }).stdout;
  const records = () => (existsSync(recorded) ? readFileSync(recorded, "utf8").split("\n").filter(Boolean) : []);
  async function nextRecord(count) {
    const end = Date.now() + 10000;
    while (Date.now() < end && records().length <= count) await sleep(100);
    return records()[count];
  }
  const userClick = async (selector) => (await app.driver.findElement({ css: selector })).click();

  it("a double-click shows 100 %, dragging moves the picture with the pointer, another double-click fits again", async () => {
    await until(`(() => { const i = document.querySelector("${PANE} .imginner img"); return i && i.complete && parseFloat(i.parentElement.style.width) > 0; })()`, "the picture");
    const fit = await stage();
    await pointAt(`${PANE} .imgstage`);
    xdo("click", "--repeat", "2", "--delay", "80", "1");
    await until(`document.querySelectorAll("${PANE} .imgbar .lang")[1].textContent === "100%"`, "100 %");
    const before = await stage();
    assert.equal(before.w, 3000);
    // room to scroll both ways from where it is
    await app.run(`const s = document.querySelector("${PANE} .imgstage"); s.scrollLeft = 400; s.scrollTop = 300;`);
    await sleep(200);
    const [x, y] = await middle(`${PANE} .imgstage`);
    xdo("mousemove", "--window", win, x, y);
    xdo("mousedown", "1");
    for (let i = 1; i <= 5; i++) {
      xdo("mousemove", "--window", win, x - i * 40, y - i * 30);
      await sleep(50);
    }
    xdo("mouseup", "1");
    await sleep(300);
    const dragged = await stage();
    assert.deepEqual([dragged.left, dragged.top], [600, 450]);
    assert.equal(dragged.zoom, "100%", "the drag changed the zoom");
    assert.equal(await app.run(`return document.querySelector("${PANE} .imgstage").classList.contains("drag")`), false);
    xdo("click", "--repeat", "2", "--delay", "80", "1");
    await until(`document.querySelectorAll("${PANE} .imgbar .lang")[1].textContent === ${JSON.stringify(fit.zoom)}`, "the fit");
  });

  it("clicking a line's mark shows its line, or opens its one link; marks take no drag or double-click", async () => {
    await app.runAsync(`await window.lk.openPaths([arguments[0]])`, p.shot);
    await until(`document.querySelector("#tabbar .tab.active .nm").textContent === "b-shot.png" && document.querySelector("${PANE} .imginner img").complete`, "the screenshot");
    await app.run(`Array.from(document.querySelectorAll("${PANE} button")).find((b) => b.textContent === "Analyze image").click()`);
    await until(`document.querySelectorAll("${PANE} .ocrlayer .ocrmark").length >= 4`, "four marks", 60000);
    const zoom = (await stage()).zoom;

    // a line without links: its row is shown
    await pointAt(`${PANE} .ocrlayer .ocrmark[data-i="0"]`);
    xdo("click", "1");
    await until(`document.querySelector("${PANE} .ocrline[data-i='0']").classList.contains("cur")`, "the row flashed", 3000);
    // a double-click on a mark leaves the zoom
    xdo("click", "--repeat", "2", "--delay", "80", "1");
    await sleep(500);
    assert.equal((await stage()).zoom, zoom);

    // a line with one web address: the address goes to the desktop's browser
    const link = await app.run(`const a = document.querySelector("${PANE} .ocrline[data-i='2'] a.ent.url");
      return a ? a.textContent.slice(a.textContent.indexOf(" ") + 1) : null`);
    assert.ok(link, "no web address on the third line");
    const seen = records().length;
    await pointAt(`${PANE} .ocrlayer .ocrmark[data-i="2"]`);
    xdo("click", "1");
    assert.equal(await nextRecord(seen), "https://" + link);
  });

  it("Copy all text puts every line on the clipboard; each line copies, finds on the map and searches the web", async () => {
    await userClick(`${PANE} .ocrtools button`);
    await until(`document.getElementById("toast").textContent === "Text copied"`, "the copy toast");
    const all = clipboard().split("\n");
    const first = await app.run(`const row = document.querySelector("${PANE} .ocrline[data-i='0']");
      return Array.from(row.childNodes).filter((n) => !(n.classList && n.classList.contains("acts"))).map((n) => n.textContent).join("")`);
    assert.match(first, /Quarterly report for Northwind/);
    assert.equal(all.length, 4, JSON.stringify(all));
    assert.equal(all[0], first);
    assert.match(all[1], /sales@northwind-example\.com/);
    assert.match(all[2], /www\.northwind-example\.org/);
    assert.match(all[3], /\+44 20 7946 0958/);

    const act = (title) => `${PANE} .ocrline[data-i='0'] .acts button[title="${title}"]`;
    // the actions show while the pointer is on the line
    const pressAct = async (title) => {
      await pointAt(`${PANE} .ocrline[data-i='0']`);
      await pointAt(act(title));
      xdo("click", "1");
    };
    await pressAct("Copy this line");
    await until(`document.getElementById("toast").textContent === "Line copied"`, "the line toast");
    assert.equal(clipboard(), first);

    const cases = [
      ["Find this line on Google Maps", "https://www.google.com/maps/search/?api=1&query=" + encodeURIComponent(first.trim())],
      ["Search the web for this line", "https://www.google.com/search?q=" + encodeURIComponent(first)],
    ];
    for (const [title, address] of cases) {
      const seen = records().length;
      await pressAct(title);
      assert.equal(await nextRecord(seen), address, title);
    }
  });
});

// Its own window: the keyboard focus that Ctrl needs upset the double-click
// of the cases above when they shared one.
describe("pictures under the wheel", () => {
  let home;
  let app;
  let win;

  before(async () => {
    home = new Home();
    const picture = join(home.folder("album"), "a-large.jpg");
    magick("-size", "3000x2000", "plasma:fractal", "-quality", "70", picture);
    app = await launch(home, { args: [picture] });
    win = windowOf(app);
  });
  after(() => home && home.cleanup());

  const until = (expr, what, timeout = 10000) => app.until(expr, what, timeout);
  const pointAt = (selector) => pointerTo(app, win, selector);
  const stage = () => stageOf(app);

  it("Ctrl and the wheel zoom by the wheel's step about the pointer; the wheel alone does not", async () => {
    await until(`(() => { const i = document.querySelector("${PANE} .imginner img"); return i && i.complete && parseFloat(i.parentElement.style.width) > 0; })()`, "the picture");
    const fit = await stage();
    // Ctrl held by xdotool reaches the page only while the window has the keyboard focus.
    xdo("windowfocus", "--sync", win);
    await pointAt(`${PANE} .imgstage`);
    xdo("click", "5");
    await sleep(400);
    assert.equal((await stage()).zoom, fit.zoom, "the wheel alone zoomed");
    xdo("keydown", "ctrl");
    await sleep(200);
    xdo("click", "4");
    await sleep(200);
    xdo("keyup", "ctrl");
    await until(`document.querySelectorAll("${PANE} .imgbar .lang")[1].textContent !== ${JSON.stringify(fit.zoom)}`, "a zoom");
    const zoomed = await stage();
    assert.ok(Math.abs(zoomed.w / fit.w - 1.15) < 0.01, `${zoomed.w} / ${fit.w}`);
    xdo("keydown", "ctrl");
    await sleep(200);
    xdo("click", "5");
    await sleep(200);
    xdo("keyup", "ctrl");
    await until(`document.querySelectorAll("${PANE} .imgbar .lang")[1].textContent === ${JSON.stringify(fit.zoom)}`, "back to the fit");
    assert.ok(Math.abs((await stage()).w - fit.w) <= 1);
  });

});
