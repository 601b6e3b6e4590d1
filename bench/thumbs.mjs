// Thumbnails: a picture in a folder of 500 pictures, from asking for it to
// the first paint of the picture (its load and two animation frames), with
// the time a zoom key takes to apply while the thumbnails load; against the
// same picture alone in its folder. Goal: at most 1.3x.
// Run under a display: xvfb-run -a node bench/thumbs.mjs [build/folioquill]
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { homeEnv, makeHome, openSession, removeHome } from "./webdriver_session.mjs";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
const rounds = Number(process.env.ROUNDS || 5);
const count = 500;

const home = makeHome();
const crowd = join(home, "crowd");
mkdirSync(crowd);
const seed = join(home, "seed.jpg");
execFileSync("convert", ["-size", "2400x1600", "plasma:fractal", "-quality", "85", seed]);
for (let i = 0; i < count; i++) copyFileSync(seed, join(crowd, `photo-${String(i).padStart(3, "0")}.jpg`));
// A folder of its own per round: the engine keeps decoded pictures by address,
// so each side opens a file it has not shown before.
const alone = (i) => join(home, `alone-${i}`, "photo-000.jpg");
for (let i = 0; i < rounds; i++) {
  mkdirSync(join(home, `alone-${i}`));
  copyFileSync(seed, alone(i));
}

// Opens path in a fresh tab, waits for its first paint (the picture laid
// out and the next frame run), then presses "+"
// (the view's key) and waits for the zoom label to change.
const timeOpen = (driver, path) => timeOpenOnce(driver, path).catch((e) => {
  // WebKitWebDriver now and then drops a long script; one more try is enough
  console.error("retrying after:", e.name, e.message);
  return timeOpenOnce(driver, path);
});
const timeOpenOnce = (driver, path) =>
  driver.executeAsyncScript(
    `const [path, done] = arguments;
     (async () => {
       for (const b of document.querySelectorAll("#tabbar .tab .x")) b.click();
       await new Promise((r) => setTimeout(r, 300));
       const t = performance.now();
       window.lk.openPaths([path]);
       const frame = () => new Promise((r) => requestAnimationFrame(r));
       for (;;) {
         const img = document.querySelector(".pane.active .imginner img");
         if (img && img.complete && img.naturalWidth && parseFloat(img.parentElement.style.width) > 0) break;
         await frame();
       }
       // the frame that draws the laid-out picture has run
       await frame();
       await new Promise((r) => setTimeout(r, 0));
       const painted = performance.now() - t;
       const label = document.querySelectorAll(".pane.active .imgbar .lang")[1];
       const before = label.textContent;
       const k = performance.now();
       document.dispatchEvent(new KeyboardEvent("keydown", { key: "+", bubbles: true }));
       while (label.textContent === before) await frame();
       const input = performance.now() - k;
       // the visible thumbnails load after the picture; let them finish, so
       // that the next round starts on a quiet engine
       while (document.querySelectorAll(".pane.active .thumb").length === 0) await frame();
       const loadedNow = () => Array.from(document.querySelectorAll(".pane.active .thumb img")).filter((i) => i.src && i.complete).length;
       let loaded = -1;
       while (loaded !== loadedNow()) {
         loaded = loadedNow();
         await new Promise((r) => setTimeout(r, 400));
       }
       done({ painted, input, thumbs: document.querySelectorAll(".pane.active .thumb").length, loaded });
     })();`,
    path,
  );

const s = await openSession({ binary, env: homeEnv(home), browserName: "folioquill" });
try {
  await s.driver.manage().setTimeouts({ script: 120000 });
  await s.driver.wait(() => s.driver.executeScript("return document.body.dataset.ready === '1'"), 30000);
  const crowdTimes = [];
  const aloneTimes = [];
  let inputs = [];
  let thumbs = 0;
  let loaded = 0;
  for (let i = 0; i < rounds; i++) {
    // in turns, so neither side always follows the other's leftovers
    const openAlone = () => timeOpen(s.driver, alone(i));
    const openCrowd = () => timeOpen(s.driver, join(crowd, `photo-${String(100 + i).padStart(3, "0")}.jpg`));
    let a, c;
    if (i % 2) {
      c = await openCrowd();
      a = await openAlone();
    } else {
      a = await openAlone();
      c = await openCrowd();
    }
    aloneTimes.push(a.painted);
    crowdTimes.push(c.painted);
    inputs.push(c.input);
    thumbs = c.thumbs;
    loaded = c.loaded;
  }
  const median = (v) => [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)];
  console.log(
    `first paint in a folder of ${thumbs} pictures (${loaded} thumbnails loaded): ${median(crowdTimes).toFixed(0)} ms, alone: ${median(aloneTimes).toFixed(0)} ms, ` +
      `ratio ${(median(crowdTimes) / median(aloneTimes)).toFixed(2)}x (goal <= 1.3x); a zoom key during the thumbnails: ${median(inputs).toFixed(0)} ms`,
  );
} finally {
  await s.close();
  removeHome(home);
}
