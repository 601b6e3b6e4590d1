// The sidebar tree: a very large folder shows at once with the window live,
// and the tree is worked with the keys alone.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { Home, Key, launch, startAgain, until as untilIn } from "./harness.mjs";

const ROWS = `Array.from(document.querySelectorAll("#tree .row")).map((r) => r.dataset.path)`;

describe("a folder of 100,000 documents", () => {
  let home;
  let app;
  let big;
  const name = (i) => `f${String(i).padStart(6, "0")}.md`;
  let worst = Infinity;

  before(async () => {
    home = new Home();
    big = home.folder("big");
    for (let i = 0; i < 100000; i++) writeFileSync(join(big, name(i)), "");
    writeFileSync(join(big, name(77777)), "# far down\n");
    const small = home.file("small/start.md", "# start\n");
    app = await launch(home, { args: [small] });
  });
  after(() => home && home.cleanup());

  it("shows its first rows and the open document's row, drawing only the rows in sight", async () => {
    const far = join(big, name(77777));
    // a second tab in the big folder; the sidebar keeps the first folder
    startAgain(home, [far]);
    await untilIn(() => app.activeName().then((n) => n === name(77777)), 8000, "the far document's tab");
    await app.run(
      `const s = (window.__probe = { gaps: [], done: 0 });
       let last = performance.now();
       const frame = (t) => { s.gaps.push(t - last); last = t; if (!s.done) requestAnimationFrame(frame); };
       requestAnimationFrame(frame);
       s.start = performance.now();
       document.getElementById("btn-useFolder").click();
       const seen = () => document.querySelector('#tree .row.active');
       const check = () => { if (seen()) s.done = performance.now(); else setTimeout(check, 5); };
       check();`,
    );
    await app.driver.wait(() => app.run("return window.__probe.done > 0"), 60000, "the tree never showed the far row");
    const probe = await app.run("return window.__probe");
    const s = await app.run(`const tree = document.getElementById("tree");
      const a = tree.querySelector(".row.active"), t = tree.getBoundingClientRect(), r = a.getBoundingClientRect();
      return { rows: document.querySelectorAll("#tree .row").length, active: a.dataset.path,
        inSight: r.top >= t.top && r.bottom <= t.bottom, setsize: a.getAttribute("aria-setsize"),
        posinset: a.getAttribute("aria-posinset"), selected: a.getAttribute("aria-selected"),
        height: tree.scrollHeight }`);
    console.log(`100,000 entries: active row shown after ${(probe.done - probe.start).toFixed(0)} ms, worst frame gap ${Math.max(...probe.gaps.slice(1)).toFixed(1)} ms`);
    assert.equal(s.active, far);
    assert.ok(s.inSight, "the active row is scrolled into sight");
    assert.deepEqual([s.setsize, s.posinset, s.selected], ["100000", "77778", "true"]);
    // drawn: the rows in sight, not the folder's 100,000
    assert.ok(s.rows > 5 && s.rows < 200, `${s.rows} rows drawn`);
    assert.ok(s.height >= 100000 * 20, "the scroll height holds every row");
    worst = Math.max(...probe.gaps.slice(1));
    // scrolling to the top draws the first rows
    await app.run(`document.getElementById("tree").scrollTop = 0`);
    await untilIn(() => app.run(`return ${ROWS}`).then((r) => r.includes(join(big, name(0)))), 5000, "the first rows");
  });

  it("keeps the window painting while the listing comes in", () => {
    assert.ok(worst < 100, `longest gap between frames ${worst.toFixed(1)} ms`);
  });
});

describe("the tree with the keys alone", () => {
  let home;
  let app;
  let root;

  before(async () => {
    home = new Home();
    root = home.folder("keys");
    // Alpha/ (inner.md, Deep/ (deep.md)), Beta/ (empty), apple.md, banana.md, cherry.md
    mkdirSync(join(root, "Alpha", "Deep"), { recursive: true });
    mkdirSync(join(root, "Beta"));
    writeFileSync(join(root, "Alpha", "inner.md"), "# inner\n");
    writeFileSync(join(root, "Alpha", "Deep", "deep.md"), "# deep\n");
    for (const n of ["apple.md", "banana.md", "cherry.md"]) writeFileSync(join(root, n), `# ${n}\n`);
    app = await launch(home, { args: [root] });
    await untilIn(() => app.run(`return ${ROWS}`).then((r) => r.length === 5), 8000, "the folder's rows");
  });
  after(() => home && home.cleanup());

  const focused = () =>
    app.run(`const a = document.activeElement;
      return a && a.classList.contains("row") ? { path: a.dataset.path, expanded: a.getAttribute("aria-expanded"),
        level: a.getAttribute("aria-level"), tabbable: document.querySelectorAll('#tree [tabindex="0"]').length } : null`);
  const rel = (p) => (p ? p.slice(root.length + 1) : p);

  it("moves, folds, opens and finds rows by their first letters, one row in the tab order", async () => {
    const tree = await app.run(`const t = document.querySelector("#tree [role=tree]"); return t && t.getAttribute("role")`);
    assert.equal(tree, "tree");
    await app.run(`document.querySelector('#tree [tabindex="0"]').focus()`);
    const steps = [
      // keys, then the focused row (relative path), aria-expanded, aria-level
      [[], "Alpha", "false", "1"],
      [[Key.ARROW_RIGHT], "Alpha", "true", "1"],
      [[Key.ARROW_RIGHT], "Alpha/Deep", "false", "2"],
      [[Key.ARROW_DOWN], "Alpha/inner.md", null, "2"],
      [[Key.ARROW_LEFT], "Alpha", "true", "1"],
      [[Key.ARROW_LEFT], "Alpha", "false", "1"],
      [[Key.END], "cherry.md", null, "1"],
      [[Key.HOME], "Alpha", "false", "1"],
      [[Key.ARROW_DOWN, Key.ARROW_DOWN], "apple.md", null, "1"],
      [["b"], "banana.md", null, "1"],
      [["b"], "Beta", "false", "1"],
      [[Key.ARROW_UP, Key.ARROW_UP], "Alpha", "false", "1"],
      [["c"], "cherry.md", null, "1"],
    ];
    for (const [keys, want, expanded, level] of steps) {
      for (const k of keys) await app.press(k);
      const f = await untilIn(
        () => focused().then((f) => (f && rel(f.path) === want && f.expanded === expanded ? f : null)),
        3000,
        `focus on ${want} after ${JSON.stringify(keys)}`,
      );
      assert.deepEqual([f.level, f.tabbable], [level, 1], want);
    }
    // Enter on a document opens it, and its row is marked
    await app.press(Key.ENTER);
    await untilIn(() => app.activeName().then((n) => n === "cherry.md"), 8000, "cherry.md opened");
    await untilIn(() => app.run(`return (document.querySelector("#tree .row.active") || {}).dataset?.path === arguments[0]`, join(root, "cherry.md")), 3000, "the row marked");
  });
});
