// Code view: a 1 MB JavaScript file from opening to its coloured copy drawn,
// against highlight.js's highlight() alone on the same text in the same page,
// and how long the page stops answering during each (the longest gap between
// timer ticks). The second figure is what a user feels: highlight() blocks the
// page for its whole run, the code view colours in a worker, puts the colours
// into the blocks of lines on screen at once and into the others one per task.
// The copy counts as coloured when the blocks on screen are; the time until
// every block is coloured is printed too. The two sides take turns at going
// first, and each round gives its own ratio, so that a change in the
// machine's load between them weighs less; the median of those ratios is the
// figure. Also prints the 1.5 MB case (the colouring limit).
// Run under a display: xvfb-run -a node bench/codeview.mjs [build/folioquill]
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join, resolve } from "node:path";
import { homeEnv, makeHome, openSession, removeHome } from "./webdriver_session.mjs";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
const rounds = Number(process.env.ROUNDS || 5);

const home = makeHome();
const line = "function step(a, b) { const s = 'text'; return a * 2 + b; } // note\n";
const files = {};
for (const [name, size] of [["one", 1000000], ["limit", 1490000]]) {
  const text = line.repeat(Math.floor(size / line.length));
  files[name] = { path: join(home, `${name}-${Date.now()}.js`), length: text.length };
  writeFileSync(files[name].path, text);
}

// Opens the file in a tab and waits for the coloured copy, watching the page's
// timer ticks meanwhile; then runs highlight() on the same text.
const measureScript = `
  const [path, hlFirst, done] = arguments;
  (async () => {
    const watch = () => {
      let last = performance.now(), worst = 0, on = true;
      const tick = () => { const now = performance.now(); worst = Math.max(worst, now - last); last = now; if (on) setTimeout(tick, 0); };
      setTimeout(tick, 0);
      return () => { on = false; return Math.max(worst, performance.now() - last); };
    };
    await window.lk.highlighter();
    const tLoad = performance.now();
    const info = await lkLoad(path);
    const loadMs = performance.now() - tLoad;
    const alone = async () => {
      const stop2 = watch();
      const t1 = performance.now();
      const html = hljs.highlight(info.content, { language: "javascript", ignoreIllegals: true }).value;
      const hlMs = performance.now() - t1;
      await new Promise((r) => setTimeout(r, 0));
      return { hlMs, hlBlock: stop2(), html: html.length };
    };
    const first = hlFirst ? await alone() : null;
    if (hlFirst) await new Promise((r) => setTimeout(r, 200));
    const stop1 = watch();
    const t0 = performance.now();
    window.lk.openPaths([path]);
    // the coloured copy is shown once the blocks on screen are coloured; the
    // others follow one per task ("filling")
    const until = (done) => new Promise((res) => {
      const poll = () => {
        const c = document.querySelector(".pane.active .codeview .fmt code");
        const tab = document.querySelector("#tabbar .tab.active");
        if (c && tab && tab.title === path && done(c)) res(); else setTimeout(poll, 5);
      };
      poll();
    });
    await until((c) => !c.dataset.colouring);
    const viewMs = performance.now() - t0;
    await until((c) => !c.dataset.colouring && !c.dataset.filling);
    const allMs = performance.now() - t0;
    const viewBlock = stop1();
    await new Promise((r) => setTimeout(r, 200));
    const { hlMs, hlBlock, html } = first || (await alone());
    document.querySelector("#tabbar .tab.active .x").click();
    done({ loadMs, viewMs, allMs, viewBlock, hlMs, hlBlock, html });
  })().catch((e) => done({ error: String(e) }));`;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
// the folder named on the command line lets the page load its files
const s = await openSession({ binary, args: [home], env: homeEnv(home), browserName: "folioquill" });
try {
  await s.driver.manage().setTimeouts({ script: 600000 });
  while (!(await s.driver.executeScript("return document.body && document.body.dataset.ready === '1'"))) {
    await new Promise((r) => setTimeout(r, 20));
  }
  for (const [name, f] of Object.entries(files)) {
    const runs = [];
    for (let i = 0; i < rounds; i++) {
      const r = await s.driver.executeAsyncScript(measureScript, f.path, i % 2 === 1);
      if (r.error) throw new Error(r.error);
      runs.push(r);
    }
    const m = (k) => median(runs.map((r) => r[k]));
    console.log(`${name === "one" ? "1 MB  " : "1.5 MB"} (${f.length} characters, ${rounds} rounds, medians):`);
    console.log(`  open to coloured copy ${m("viewMs").toFixed(0)} ms (lkLoad alone ${m("loadMs").toFixed(0)} ms), every block coloured ${m("allMs").toFixed(0)} ms, longest block ${m("viewBlock").toFixed(0)} ms`);
    console.log(`  highlight() alone     ${m("hlMs").toFixed(0)} ms, longest block ${m("hlBlock").toFixed(0)} ms`);
    const ratios = runs.map((r) => r.viewMs / r.hlMs);
    console.log(`  ratio code view / highlight: ${median(ratios).toFixed(2)} (goal: at most 1.3), the median of the rounds' ratios (${ratios.map((x) => x.toFixed(2)).join(", ")}); of the medians ${(m("viewMs") / m("hlMs")).toFixed(2)}`);
    console.log(`  ratio every block coloured / highlight: ${(m("allMs") / m("hlMs")).toFixed(2)}`);
    console.log(`  ratio longest block code view / highlight: ${(m("viewBlock") / m("hlBlock")).toFixed(2)}; 1-minute load average ${loadavg()[0].toFixed(2)}`);
  }
} finally {
  await s.close();
  removeHome(home);
}
