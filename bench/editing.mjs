// Editing: the live preview's lkRender of a 100 KB Markdown document through
// the whole path (page -> host -> render helper -> page) against the same
// call in a program that renders in its own process (FOLIOQUILL_RENDER=
// inprocess), alternating rounds; and typing latency, from an input event in
// the editor to the next frame with the preview scheduled, in a 1 MB document
// against a 1 KB one. Medians; goals: at most 1.3x and 1.5x.
// Run under a display: xvfb-run -a node bench/editing.mjs [build/folioquill]
import { writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { homeEnv, makeHome, openSession, removeHome } from "./webdriver_session.mjs";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
const rounds = Number(process.env.ROUNDS || 15);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

function markdown(bytes) {
  let md = "";
  for (let i = 0; md.length < bytes; i++) {
    md += `## Section ${i}\n\nSome *emphasis*, \`code\`, a [link](other.md) and a list:\n\n- one\n- two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n`;
  }
  return md.slice(0, bytes);
}

async function session(home, env, args = []) {
  const s = await openSession({ binary, args, env, browserName: "folioquill" });
  await s.driver.manage().setTimeouts({ script: 120000 });
  await s.driver.wait(() => s.driver.executeScript("return document.body && document.body.dataset.ready === '1'"), 30000);
  return s;
}

const renderOnce = (driver, text, path) =>
  driver.executeAsyncScript(
    `const [text, path, done] = arguments;
     const t = performance.now();
     lkRender(text, path).then(() => done(performance.now() - t), (e) => done(-1));`,
    text,
    path,
  );

// Input events in the active editor, each timed to the next frame.
const typeRounds = (driver, n) =>
  driver.executeAsyncScript(
    `const [n, done] = arguments;
     const ta = document.querySelector(".pane.active .editor textarea");
     const times = [];
     const one = () => {
       if (times.length >= n) return done(times);
       const t = performance.now();
       ta.value = ta.value + "x";
       ta.dispatchEvent(new Event("input"));
       requestAnimationFrame(() => { times.push(performance.now() - t); setTimeout(one, 30); });
     };
     one();`,
    n,
  );

const homes = [makeHome(), makeHome()];
const doc = join(homes[0], "bench.md");
const text = markdown(100 * 1024);
writeFileSync(doc, text);
const small = join(homes[0], "small.md");
const large = join(homes[0], "large.md");
writeFileSync(small, markdown(1024));
writeFileSync(large, markdown(1024 * 1024));

const helper = await session(homes[0], homeEnv(homes[0]), [small, large]);
const inproc = await session(homes[1], { ...homeEnv(homes[1]), FOLIOQUILL_RENDER: "inprocess" });
try {
  const a = [];
  const b = [];
  for (let i = 0; i < rounds + 2; i++) {
    const x = await renderOnce(helper.driver, text, doc);
    const y = await renderOnce(inproc.driver, text, doc);
    if (i >= 2) {
      a.push(x);
      b.push(y);
    }
  }
  const ra = median(a);
  const rb = median(b);
  console.log(`lkRender 100 KB: helper ${ra.toFixed(2)} ms, in process ${rb.toFixed(2)} ms, ratio ${(ra / rb).toFixed(2)}x (goal <= 1.3x)`);

  const typing = {};
  for (const [name, index] of [["1 KB", 0], ["1 MB", 1]]) {
    await helper.driver.executeScript(`document.querySelectorAll("#tabbar .tab")[arguments[0]].click()`, index);
    await helper.driver.executeScript(`document.getElementById("btn-edit").click()`);
    await new Promise((r) => setTimeout(r, 500));
    typing[name] = [];
  }
  for (let i = 0; i < 4; i++) {
    for (const [name, index] of [["1 KB", 0], ["1 MB", 1]]) {
      await helper.driver.executeScript(`document.querySelectorAll("#tabbar .tab")[arguments[0]].click()`, index);
      await new Promise((r) => setTimeout(r, 200));
      typing[name].push(...(await typeRounds(helper.driver, 10)));
    }
  }
  const t1 = median(typing["1 KB"]);
  const t2 = median(typing["1 MB"]);
  console.log(`typing to next frame: 1 KB ${t1.toFixed(2)} ms, 1 MB ${t2.toFixed(2)} ms, ratio ${(t2 / t1).toFixed(2)}x (goal <= 1.5x)`);
} finally {
  await helper.close();
  await inproc.close();
  for (const h of homes) removeHome(h);
}
