// Memory and shown time against the desktop's own viewers, and how both grow
// with the work. Every program runs as in first_paint.mjs (fresh home, own
// D-Bus session, screen grabbed every 50 ms, "shown" = last change before
// STILL_MS of stillness); memory is the USS of the whole process tree with
// the window still. Scrolling and Find are keys sent through xdotool, the
// same keys to every program.
//
//   bash bench/first_paint_setup.sh   # the screen watcher, once
//   apt-get install -y evince eog retext xdotool   # the references (benchmarks only)
//   xvfb-run -a -s "-screen 0 1600x1000x24" node bench/native_viewers.mjs [group ...]
//
// groups: native (Markdown/PDF/picture against retext/evince/eog), scroll (a
// 25-page PDF scrolled to the end and back), pdf (10/100/1,000 pages: first
// page, end, back, Find), markdown (20 KB to 8 MB), pictures (12/50/100 MP),
// tabs (1/10/50 restored tabs). ROUNDS (default 3) for native; the growth
// groups run GROWTH_ROUNDS (default 1). FOLIOQUILL_BIN picks the program.
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join, resolve } from "node:path";
import {
  benchDir,
  exponent,
  have,
  keys,
  median,
  needWatcher,
  restoreTabs,
  root,
  runWatched,
  sleep,
  type,
} from "./watched_run.mjs";

const binary = resolve(process.env.FOLIOQUILL_BIN || join(root, "build/folioquill"));
const rounds = Number(process.env.ROUNDS || 3);
const growthRounds = Number(process.env.GROWTH_ROUNDS || 1);
const stillMs = Number(process.env.STILL_MS || 5000);
const docs = join(benchDir, "first_paint_docs");
const growth = join(benchDir, "growth_docs");
needWatcher();
if (!have("xdotool")) throw new Error("install xdotool");

const MiB = (kib) => kib / 1024;
const f0 = (x) => (Number.isFinite(x) ? x.toFixed(0) : "-");
const f2 = (x) => (Number.isFinite(x) ? x.toFixed(2) : "-");
const loads = [];
const verdicts = [];
function goal(name, value, limit) {
  const ok = Number.isFinite(value) && value <= limit;
  const line = `  goal ${name}: ${f2(value)} (at most ${limit}) ${Number.isFinite(value) ? (ok ? "met" : "NOT met") : "not measured"}`;
  console.log(line);
  verdicts.push(line);
}

function handbook(size) {
  const parts = ["# The field handbook\n"];
  let length = parts[0].length;
  for (let ch = 1; length < size; ch++) {
    const chapter =
      `\n## Chapter ${ch}: working the site\n\nEvery *survey* starts with a **walk** round the edge, noting the [marks](#chapter-${ch}) and the \`gauge\` readings.\n\n` +
      "- check the stakes\n- read the gauge\n  - twice when it rains\n- write the time down\n\n" +
      "| step | who | minutes |\n|---|---|---|\n| walk | lead | 20 |\n| gauge | second | 5 |\n| notes | both | 10 |\n\n" +
      "```js\nfunction reading(g) {\n  return g.level * 0.1 + g.offset;\n}\n```\n\n" +
      "> Keep the book dry. A wet page loses the day's readings.\n\n" +
      "Long paragraph: " + "the ground was firm and the light even, so the readings agree with last week's. ".repeat(8) + "\n\n";
    parts.push(chapter);
    length += chapter.length;
  }
  return parts.join("");
}

function makeDocs() {
  mkdirSync(growth, { recursive: true });
  for (const script of ["first_paint_docs.py", "growth_docs.py"]) {
    const r = spawnSync("/usr/bin/python3", [join(root, "bench", script), script.startsWith("first") ? docs : growth], { stdio: "inherit" });
    if (r.status !== 0) throw new Error(`${script} failed`);
  }
  const md = {};
  for (const [label, size] of [["20 KB", 20_000], ["200 KB", 200_000], ["2 MB", 2_000_000], ["8 MB", 8_000_000]]) {
    md[label] = join(growth, `handbook-${size}.md`);
    if (!existsSync(md[label])) writeFileSync(md[label], handbook(size));
  }
  // 50 distinct files of mixed kinds, cycling through the kinds
  const mixed = join(growth, "tabs");
  mkdirSync(mixed, { recursive: true });
  const kinds = [
    ["md", () => "# Note\n\n" + "Some *text* with a [link](other.md) and `code`.\n\n".repeat(150)],
    ["txt", () => "a plain line of text\n".repeat(400)],
    ["py", () => "def f(x):\n    return x * 2  # doubled\n\n".repeat(300)],
    ["jpg", null],
    ["json", () => JSON.stringify({ rows: Array.from({ length: 300 }, (_, i) => ({ i, name: `row ${i}` })) }, null, 2)],
    ["html", () => "<!doctype html><title>p</title><h1>Page</h1>" + "<p>paragraph of html</p>".repeat(200)],
    ["pdf", null],
  ];
  const tabs = [];
  for (let i = 0; i < 50; i++) {
    const [ext, make] = kinds[i % kinds.length];
    const path = join(mixed, `tab${String(i).padStart(2, "0")}.${ext}`);
    if (!existsSync(path)) {
      if (ext === "jpg") copyFileSync(join(growth, `pic${i % 5}.jpg`), path);
      else if (ext === "pdf") copyFileSync(join(growth, "pages10.pdf"), path);
      else writeFileSync(path, make());
    }
    tabs.push(path);
  }
  return {
    md,
    md200: md["200 KB"],
    pdf25: join(docs, "photos.pdf"),
    pdfs: { 10: join(growth, "pages10.pdf"), 100: join(growth, "pages100.pdf"), 1000: join(growth, "pages1000.pdf") },
    jpgs: { 12: join(docs, "photo.jpg"), 50: join(growth, "photo50mp.jpg"), 100: join(growth, "photo100mp.jpg") },
    tabs,
  };
}

async function run(label, argv, opts = {}) {
  loads.push(loadavg()[0]);
  const r = await runWatched(argv, { stillMs, ...opts });
  const steps = r.steps.map((s) => `${s.label} ${f0(s.ms)} ms ${f0(MiB(s.uss))} MiB [${s.each.join(", ")}]`).join("; ");
  console.error(`  ${label}: shown ${f0(r.shown)} ms, USS ${f0(MiB(r.uss))} MiB [${r.each.join(", ")}]${steps ? "; " + steps : ""}; last changes ${r.tail || "-"}`);
  return r;
}

// Each program's runs in alternating order; medians per program.
async function rounded(programs, n) {
  const out = programs.map(() => []);
  for (let r = 0; r < n; r++) {
    const order = programs.map((_, i) => i);
    if (r % 2) order.reverse();
    for (const i of order) out[i].push(await run(programs[i].label, programs[i].argv, programs[i].opts));
  }
  return out.map((rs) => ({
    shown: median(rs.map((x) => x.shown)),
    uss: MiB(median(rs.map((x) => x.uss))),
    steps: (rs[0].steps || []).map((s, k) => ({ label: s.label, ms: median(rs.map((x) => x.steps[k]?.ms)), uss: MiB(median(rs.map((x) => x.steps[k]?.uss))) })),
  }));
}

const references = (list) =>
  list.filter(({ argv }) => {
    if (have(argv[0])) return true;
    console.log(`  install ${argv[0]} (apt-get install -y ${argv[0]}); skipping it`);
    return false;
  });

// Page Down through every page (a page is some 2.3 screens tall); under
// load a key takes ~140 ms, so past MAX_KEYS the rest is one jump to the end
// (the 1,000-page document is scrolled through its first ~150 pages).
const maxKeys = Number(process.env.MAX_KEYS || 400);
const pagesDown = (pages) => async () => {
  keys(["Next"], { delay: 20, repeat: Math.min(pages * 3 + 4, maxKeys) });
  if (pages * 3 + 4 > maxKeys) keys(["End", "ctrl+End"]);
};
// evince goes to the first page on ctrl+Home, the engine's scroller on Home
const toTop = async () => keys(["Home", "ctrl+Home"]);
const find = async () => {
  keys(["ctrl+f"]);
  await sleep(500);
  type("survey");
  keys(["Return"]);
};

const d = makeDocs();
const groups = {
  async native() {
    for (const [kind, file, ref, shownLimit, ussLimit] of [
      ["Markdown 200 KB", d.md200, "retext", 1.0, 1.2],
      ["PDF 25 pages with photos", d.pdf25, "evince", 1.3, 1.5],
      ["JPEG 12 MP", d.jpgs[12], "eog", 1.0, 1.0],
    ]) {
      console.log(`\n${kind}: medians of ${rounds}`);
      const progs = [{ label: "folioquill", argv: [binary, file] }, ...references([{ label: ref, argv: [ref, file] }])];
      const res = await rounded(progs, rounds);
      res.forEach((r, i) => console.log(`  ${progs[i].label}: shown ${f0(r.shown)} ms, USS ${f0(r.uss)} MiB`));
      if (res.length > 1) {
        goal(`${kind} shown vs ${ref}`, res[0].shown / res[1].shown, shownLimit);
        goal(`${kind} USS vs ${ref}`, res[0].uss / res[1].uss, ussLimit);
      }
    }
  },
  async scroll() {
    console.log(`\nPDF 25 pages scrolled to the end and back: medians of ${rounds}`);
    const steps = [["end", pagesDown(25)], ["back", toTop]];
    const progs = [{ label: "folioquill", argv: [binary, d.pdf25], opts: { steps } },
      ...references([{ label: "evince", argv: ["evince", d.pdf25], opts: { steps } }])];
    const res = await rounded(progs, rounds);
    res.forEach((r, i) => console.log(`  ${progs[i].label}: first page ${f0(r.uss)} MiB, at the end ${f0(r.steps[0].uss)} MiB, back ${f0(r.steps[1].uss)} MiB`));
    goal("PDF 25 pages USS back at the top vs first page", res[0].steps[1].uss / res[0].uss, 1.2);
  },
  async pdf() {
    console.log(`\nPDF growth, 10/100/1,000 pages: medians of ${growthRounds}`);
    const sizes = [10, 100, 1000];
    const table = {};
    for (const [label, argv0] of [["folioquill", binary], ...references([{ argv: ["evince"] }]).map(() => ["evince", "evince"])]) {
      table[label] = [];
      for (const n of sizes) {
        const steps = [["end", pagesDown(n), 300000], ["back", toTop], ["find", find, 300000]];
        const [r] = await rounded([{ label: `${label} ${n} pages`, argv: [argv0, d.pdfs[n]], opts: { steps, maxMs: 120000 } }], growthRounds);
        table[label].push(r);
        console.log(`  ${label} ${n} pages: first page shown ${f0(r.shown)} ms, USS ${f0(r.uss)} MiB; end ${f0(r.steps[0].uss)} MiB; back ${f0(r.steps[1].uss)} MiB; Find ${f0(r.steps[2].uss)} MiB (${f0(r.steps[2].ms)} ms)`);
      }
      const t = table[label];
      console.log(`  ${label} exponents: shown ${f2(exponent(sizes, t.map((r) => r.shown)))}, USS at the end ${f2(exponent(sizes, t.map((r) => r.steps[0].uss)))}, USS after Find ${f2(exponent(sizes, t.map((r) => r.steps[2].uss)))}`);
    }
    const t = table.folioquill;
    goal("PDF first page shown 1,000 vs 10 pages", t[2].shown / t[0].shown, 1.2);
    goal("PDF USS at the end 1,000 vs 10 pages", t[2].steps[0].uss / t[0].steps[0].uss, 1.3);
    goal("PDF USS after Find at 1,000 pages, in units of 300 MiB", t[2].steps[2].uss / 300, 1.0);
  },
  async markdown() {
    console.log(`\nMarkdown growth, 20 KB to 8 MB: medians of ${growthRounds}`);
    const empty = (await rounded([{ label: "folioquill, no document", argv: [binary] }], growthRounds))[0];
    const labels = Object.keys(d.md);
    const sizes = labels.map((l) => statSync(d.md[l]).size);
    const rows = [];
    for (const l of labels) {
      const [r] = await rounded([{ label: `folioquill ${l}`, argv: [binary, d.md[l]] }], growthRounds);
      rows.push(r);
      console.log(`  ${l}: shown ${f0(r.shown)} ms, USS ${f0(r.uss)} MiB (empty window ${f0(empty.uss)} MiB)`);
    }
    console.log(`  exponents: shown ${f2(exponent(sizes, rows.map((r) => r.shown)))}, USS above the empty window ${f2(exponent(sizes, rows.map((r) => r.uss - empty.uss)))}`);
    goal("Markdown shown 8 MB vs 20 KB", rows[3].shown / rows[0].shown, 1.3);
    rows.forEach((r, i) =>
      goal(`Markdown ${labels[i]} USS in units of (2 x file + empty window)`, r.uss / (2 * sizes[i] / 1048576 + empty.uss), 1.0));
  },
  async pictures() {
    console.log(`\nPicture growth, 12/50/100 MP: medians of ${growthRounds}`);
    const mps = [12, 50, 100];
    const table = {};
    const progs = [["folioquill", binary], ...references([{ argv: ["eog"] }]).map(() => ["eog", "eog"])];
    for (const mp of mps) {
      const res = await rounded(progs.map(([label, a]) => ({ label: `${label} ${mp} MP`, argv: [a, d.jpgs[mp]], opts: { maxMs: 120000 } })), growthRounds);
      res.forEach((r, i) => (table[progs[i][0]] ||= []).push(r));
      console.log(`  ${mp} MP: ` + res.map((r, i) => `${progs[i][0]} shown ${f0(r.shown)} ms, USS ${f0(r.uss)} MiB`).join("; "));
      if (res.length > 1) {
        goal(`picture ${mp} MP shown vs eog`, res[0].shown / res[1].shown, 1.0);
        goal(`picture ${mp} MP USS vs eog`, res[0].uss / res[1].uss, 1.0);
      }
    }
    for (const [label] of progs) {
      const t = table[label];
      console.log(`  ${label} exponents: shown ${f2(exponent(mps, t.map((r) => r.shown)))}, USS ${f2(exponent(mps, t.map((r) => r.uss)))}`);
    }
  },
  async tabs() {
    console.log(`\nRestored tabs of mixed kinds, 1/10/50: medians of ${growthRounds}`);
    const counts = [1, 10, 50];
    const rows = [];
    for (const n of counts) {
      const [r] = await rounded([{ label: `folioquill ${n} tabs`, argv: [binary], opts: { setup: restoreTabs(d.tabs.slice(0, n)) } }], growthRounds);
      rows.push(r);
      console.log(`  ${n} tabs: shown ${f0(r.shown)} ms, USS ${f0(r.uss)} MiB`);
    }
    console.log(`  exponents: shown ${f2(exponent(counts, rows.map((r) => r.shown)))}, USS ${f2(exponent(counts, rows.map((r) => r.uss)))}`);
    goal("MiB per tab not shown (50 vs 1 tab)", (rows[2].uss - rows[0].uss) / 49, 1.0);
    console.log(`  start until shown, 50 vs 1 tab: ${f2(rows[2].shown / rows[0].shown)}`);
  },
};

const wanted = process.argv.slice(2).length ? process.argv.slice(2) : Object.keys(groups);
for (const g of wanted) if (!groups[g]) throw new Error(`unknown group ${g}; groups: ${Object.keys(groups).join(", ")}`);
for (const g of wanted) await groups[g]();
console.log(`\nsummary:\n${verdicts.join("\n")}`);
console.log(`1-minute load average during the runs: median ${f2(median(loads))} (${f2(Math.min(...loads))}-${f2(Math.max(...loads))})`);
