// First paint and memory side by side with the desktop's own viewers: from
// starting a program on a document until its window is still ("shown" is the
// last change of the screen before 5 s of stillness), then the memory of its
// whole process tree (PSS and USS). Every program runs the same way: a fresh
// home, its own D-Bus session, the screen grabbed every 50 ms. Rounds
// alternate the programs; medians are printed with ratios.
//
//   bash bench/first_paint_setup.sh        # peers and the screen watcher, once
//   xvfb-run -a -s "-screen 0 1600x1000x24" node bench/first_paint.mjs [kind ...]
//
// kinds: markdown, pdf, picture, empty, tabs (ten mixed tabs against one
// Markdown tab). ROUNDS (default 5) sets the rounds; FRAMES=1 keeps the grabbed
// frames (quarter size) under build/bench/first_paint_frames for a look at
// what the last change was; FOLIOQUILL_BIN picks the program, FOLIOQUILL_BEFORE
// adds an earlier build to every kind, PEERS=0 leaves the other programs out.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join, resolve } from "node:path";
import { median, restoreTabs, runWatched } from "./watched_run.mjs";

const root = new URL("..", import.meta.url).pathname;
const binary = resolve(process.env.FOLIOQUILL_BIN || join(root, "build/folioquill"));
const benchDir = join(root, "build/bench");
const watcher = join(benchDir, "screen_watch");
const docs = join(benchDir, "first_paint_docs");
const framesRoot = join(benchDir, "first_paint_frames");
const rounds = Number(process.env.ROUNDS || 5);
// 5 s of stillness ends a run; on a heavily loaded machine a blank window can
// stay still that long before the page paints, so STILL_MS may lengthen it.
const stillMs = Number(process.env.STILL_MS || 5000);
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

if (!process.env.DISPLAY) throw new Error("run under a display: xvfb-run -a -s \"-screen 0 1600x1000x24\" node bench/first_paint.mjs");
if (!existsSync(watcher)) throw new Error("run bash bench/first_paint_setup.sh first");

function handbook() {
  const parts = ["# The field handbook\n"];
  for (let ch = 1; parts.join("").length < 200_000; ch++) {
    parts.push(`\n## Chapter ${ch}: working the site\n\nEvery *survey* starts with a **walk** round the edge, noting the [marks](#chapter-${ch}) and the \`gauge\` readings.\n\n`);
    parts.push("- check the stakes\n- read the gauge\n  - twice when it rains\n- write the time down\n\n");
    parts.push("| step | who | minutes |\n|---|---|---|\n| walk | lead | 20 |\n| gauge | second | 5 |\n| notes | both | 10 |\n\n");
    parts.push("```js\nfunction reading(g) {\n  return g.level * 0.1 + g.offset;\n}\n```\n\n");
    parts.push("> Keep the book dry. A wet page loses the day's readings.\n\n");
    parts.push("Long paragraph: ".concat("the ground was firm and the light even, so the readings agree with last week's. ".repeat(8), "\n\n"));
  }
  return parts.join("");
}

function makeDocs() {
  mkdirSync(docs, { recursive: true });
  const md = join(docs, "handbook.md");
  if (!existsSync(md)) writeFileSync(md, handbook());
  const r = spawnSync("/usr/bin/python3", [join(root, "bench/first_paint_docs.py"), docs], { stdio: "inherit" });
  if (r.status !== 0) throw new Error("could not make the picture and the PDF");
  const mixed = join(docs, "mixed");
  if (!existsSync(mixed)) {
    mkdirSync(mixed);
    const text = "Some *text* with a [link](other.md) and `code`.\n\n".repeat(150);
    for (let i = 0; i < 3; i++) writeFileSync(join(mixed, `note${i}.md`), `# Note ${i}\n\n${text}`);
    writeFileSync(join(mixed, "plain.txt"), "a plain line of text\n".repeat(400));
    writeFileSync(join(mixed, "tool.py"), "def f(x):\n    return x * 2  # doubled\n\n".repeat(300));
    writeFileSync(join(mixed, "data.json"), JSON.stringify({ rows: Array.from({ length: 300 }, (_, i) => ({ i, name: `row ${i}` })) }, null, 2));
    writeFileSync(join(mixed, "page.html"), "<!doctype html><title>p</title><h1>Page</h1>" + "<p>paragraph of html</p>".repeat(200));
    spawnSync("/usr/bin/python3", ["-c", `
from PIL import Image
Image.new("RGB", (1200, 900), (30, 120, 200)).save("${join(mixed, "blue.jpg")}", quality=85)
Image.new("RGB", (800, 600), (200, 120, 30)).save("${join(mixed, "orange.png")}")
`], { stdio: "inherit" });
    spawnSync("/usr/bin/python3", ["-c", `
from reportlab.pdfgen import canvas
c = canvas.Canvas("${join(mixed, "short.pdf")}")
c.drawString(72, 720, "A short PDF")
c.showPage(); c.save()
`], { stdio: "inherit" });
  }
  const tabs = ["note0.md", "plain.txt", "tool.py", "blue.jpg", "note1.md", "data.json", "page.html", "orange.png", "short.pdf", "note2.md"].map((n) => join(mixed, n));
  return { md, pdf: join(docs, "photos.pdf"), jpg: join(docs, "photo.jpg"), tabs };
}

// One watched start; FRAMES=1 keeps its frames for a look.
async function runOnce(label, argv, setup) {
  const frameDir = process.env.FRAMES ? join(framesRoot, `${label.replace(/\W+/g, "_")}-${Date.now()}`) : null;
  return { ...(await runWatched(argv, { setup, stillMs, frameDir })), frameDir };
}

const d = makeDocs();
const kinds = {
  markdown: [
    ["folioquill", [binary, d.md]],
    ["retext", ["retext", d.md]],
    ["ghostwriter", ["ghostwriter", d.md]],
  ],
  pdf: [
    ["folioquill", [binary, d.pdf]],
    ["evince", ["evince", d.pdf]],
  ],
  picture: [
    ["folioquill", [binary, d.jpg]],
    ["eog", ["eog", d.jpg]],
  ],
  empty: [
    ["folioquill", [binary]],
    ["bare WebKitGTK window", [miniBrowser, "about:blank"]],
  ],
  tabs: [
    ["folioquill, ten mixed tabs", [binary], restoreTabs(d.tabs)],
    ["folioquill, one Markdown tab", [binary], restoreTabs([d.tabs[0]])],
  ],
};
// FOLIOQUILL_BEFORE: an earlier build measured in the same rounds, for before/after figures.
if (process.env.FOLIOQUILL_BEFORE) {
  const before = resolve(process.env.FOLIOQUILL_BEFORE);
  for (const list of Object.values(kinds)) {
    const [label, argv, setup] = list[0];
    list.push([`${label} (before)`, [before, ...argv.slice(1)], setup]);
  }
}
if (process.env.PEERS === "0") {
  for (const list of Object.values(kinds)) {
    for (let i = list.length - 1; i > 0; i--) if (!list[i][0].startsWith("folioquill")) list.splice(i, 1);
  }
}
const wanted = process.argv.slice(2).length ? process.argv.slice(2) : Object.keys(kinds);
for (const k of wanted) if (!kinds[k]) throw new Error(`unknown kind ${k}; kinds: ${Object.keys(kinds).join(", ")}`);

const loads = [];
for (const kind of wanted) {
  const programs = kinds[kind];
  const results = programs.map(() => []);
  for (let r = 0; r < rounds; r++) {
    // alternate who goes first, so drift in the machine's load hits both sides
    const order = programs.map((_, i) => i);
    if (r % 2) order.reverse();
    for (const i of order) {
      const [label, argv, setup] = programs[i];
      loads.push(loadavg()[0]);
      const res = await runOnce(`${kind}-${label}`, argv, setup);
      results[i].push(res);
      console.error(`${kind} round ${r + 1} ${label}: first change ${res.first} ms, shown ${res.shown} ms, USS ${(res.uss / 1024).toFixed(0)} MiB [${res.each.join(", ")}], last changes (ms:pixels) ${res.tail || "-"}${res.frameDir ? " frames " + res.frameDir : ""}`);
    }
  }
  const ours = results[0];
  const row = (xs) => ({
    first: median(xs.map((x) => x.first)),
    shown: median(xs.map((x) => x.shown)),
    pss: median(xs.map((x) => x.pss)) / 1024,
    uss: median(xs.map((x) => x.uss)) / 1024,
  });
  const a = row(ours);
  console.log(`\n${kind}: medians of ${rounds}`);
  console.log(`  ${programs[0][0]}: first change ${a.first} ms, shown ${a.shown} ms, PSS ${a.pss.toFixed(0)} MiB, USS ${a.uss.toFixed(0)} MiB`);
  for (let i = 1; i < programs.length; i++) {
    const b = row(results[i]);
    console.log(`  ${programs[i][0]}: first change ${b.first} ms, shown ${b.shown} ms, PSS ${b.pss.toFixed(0)} MiB, USS ${b.uss.toFixed(0)} MiB`);
    console.log(`  ratio against ${programs[i][0]}: shown ${(a.shown / b.shown).toFixed(2)}, first change ${(a.first / b.first).toFixed(2)}, PSS ${(a.pss / b.pss).toFixed(2)}, USS ${(a.uss / b.uss).toFixed(2)}`);
  }
}
console.log(`\n1-minute load average during the runs: median ${median(loads).toFixed(1)} (${Math.min(...loads).toFixed(1)}–${Math.max(...loads).toFixed(1)})`);
