// Find in document, in the real program: marks in each view that offers a
// searchable element, the editor's selection, the caps, and the text left
// exactly as it was.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { Home, launch, Key } from "./harness.mjs";
import * as fixtures from "./fixtures.mjs";

const PANE = ".pane.active";
const OWN = "Click the document and use its own Ctrl+F";
// Page-side accessors of the matches inside the active pane, in document
// order: "fm" every match the bar counts (a range each, through the page's
// automation door, since only those near the screen are painted), "fm-cur"
// the current one as painted through its highlight; their text and their
// place on screen. painted(name) is what a highlight holds there.
const MATCHES = `const inPane = (inside) => { const p = document.querySelector(inside); return (r) => r.startContainer.isConnected && p.contains(r.startContainer); };
  const painted = (name, inside = "${PANE}") => Array.from(CSS.highlights.get(name) || []).filter(inPane(inside));
  const matches = (name, inside = "${PANE}") => (name === "fm" ? window.lk.find.matches().filter(inPane(inside)) : painted(name, inside));
  const textOf = (r) => r.startContainer.data.slice(r.startOffset, r.endOffset);
  const rectOf = (r) => { const l = document.createRange(); l.setStart(r.startContainer, r.startOffset); l.setEnd(r.endContainer, r.endOffset); return l.getBoundingClientRect(); };`;

describe("find in document", () => {
  let home;
  let app;
  const f = {};

  before(async () => {
    home = new Home();
    const filler = Array.from({ length: 80 }, (_, i) => `Paragraph ${i} of filler text.`).join("\n\n");
    f.md = home.file(
      "notes.md",
      `# Budget notes\n\nThe budget, the BUDGET and the Budget.\n\n${filler}\n\nA last *Budget* line and plain **bold** text.\n\nDots a.b and axb.\n`,
    );
    f.many = home.file("many.md", "word ".repeat(6000) + "\n");
    f.long = home.file("long.md", Array.from({ length: 1500 }, (_, i) => `Paragraph ${i} holds a lamp and more words.`).join("\n\n") + "\n");
    f.txt = home.file("plain.txt", "alpha beta\nGamma ALPHA\n");
    f.html = home.file("page.html", "<!doctype html><title>t</title><p>Alpha in the source</p>\n");
    f.font = home.file("Sans.ttf", fixtures.font());
    f.pdf = home.file("report.pdf", fixtures.pdf("Hello from a PDF"));
    f.wav = home.file("tone.wav", fixtures.wav(1));
    f.py = home.file("tool.py", "def total(items):\n    return sum(items)\n\nprint(total([1, 2]))\n");
    f.edit = home.file("edit.txt", "one foo\ntwo\nthree FOO\nfour\nFoo five\n");
    // large enough to be coloured in the worker, in blocks filled after it shows
    const lines = Array.from({ length: 4000 }, (_, i) => `let filler${i} = ${i}; // padding line`);
    for (const at of [99, 1999, 3899]) lines[at] = `const needle = ${at};`;
    f.bigjs = home.file("big.js", lines.join("\n") + "\n");
    app = await launch(home, { args: [f.md] });
  });
  after(() => home && home.cleanup());

  const until = (expr, what, timeout = 10000) => app.until(expr, what, timeout);

  async function open(path) {
    await app.runAsync(`await window.lk.openPaths([arguments[0]])`, path);
    await until(`(document.querySelector("#tabbar .tab.active") || {}).title === ${JSON.stringify(path)}`, "the tab of " + path);
  }

  // Types a query into the active find bar as a user does.
  async function typeQuery(q) {
    await app.run(`const i = document.querySelector("${PANE} .findbar input"); i.focus(); i.select();`);
    await app.press(Key.BACK_SPACE);
    if (q) await app.driver.actions().sendKeys(q).perform();
  }

  function bar() {
    return app.run(`${MATCHES}
      const b = document.querySelector("${PANE} .findbar");
      const marks = matches("fm");
      return { open: !b.classList.contains("hidden"), count: b.querySelector(".cnt").textContent,
        query: b.querySelector("input").value, focused: document.activeElement === b.querySelector("input"),
        marks: marks.length, texts: marks.slice(0, 8).map(textOf),
        cur: marks.indexOf(matches("fm-cur")[0]) };`);
  }

  // Every node under the searchable element: type, name and text.
  const SNAPSHOT = `const root = document.querySelector("${PANE} article.doc");
    const w = document.createTreeWalker(root, NodeFilter.SHOW_ALL); const out = [];
    for (let n = w.nextNode(); n; n = w.nextNode()) out.push(n.nodeType + ":" + n.nodeName + ":" + (n.nodeType === 3 ? n.data : ""));
    return out;`;

  it("marks every case of the query, counts it, steps and wraps both ways, and closing restores the text node for node", async () => {
    await open(f.md);
    const before = await app.run(SNAPSHOT);
    await app.press("f", Key.CONTROL);
    let b = await bar();
    assert.deepEqual([b.open, b.focused], [true, true]);
    await typeQuery("budget");
    b = await bar();
    assert.deepEqual(b.texts, ["Budget", "budget", "BUDGET", "Budget", "Budget"]);
    assert.deepEqual([b.marks, b.cur, b.count], [5, 0, "1 of 5"]);
    // the first mark is scrolled into the middle of the view when it is the current one
    const steps = [
      // key, modifiers, expected current index
      [Key.ENTER, [], 1],
      [Key.ENTER, [Key.SHIFT], 0],
      [Key.ENTER, [Key.SHIFT], 4], // back from the first: the last
      [Key.ENTER, [], 0], // forward from the last: the first
      [Key.F3, [], 1],
      [Key.F3, [Key.SHIFT], 0],
    ];
    for (const [key, mods, want] of steps) {
      await app.press(key, ...mods);
      b = await bar();
      assert.deepEqual([b.cur, b.count], [want, want + 1 + " of 5"], `${JSON.stringify(key)} ${mods.length}`);
    }
    await app.press(Key.ENTER, Key.SHIFT); // to the last, far down the document
    const visible = await app.run(`${MATCHES} const body = document.querySelector("${PANE} .body");
      const m = rectOf(matches("fm-cur")[0]); const r = body.getBoundingClientRect();
      return body.scrollTop > 0 && m.top >= r.top && m.bottom <= r.bottom;`);
    assert.equal(visible, true);

    // the buttons step and close as the keys do
    await app.run(`document.querySelector("${PANE} .findbar button[title^='Next']").click()`);
    assert.equal((await bar()).count, "1 of 5");
    await app.press(Key.ESCAPE);
    b = await bar();
    assert.deepEqual([b.open, b.marks, b.count], [false, 0, ""]);
    assert.deepEqual(await app.run(SNAPSHOT), before);
    // the query stays in the input for the next opening
    await app.press("f", Key.CONTROL);
    assert.equal((await bar()).query, "budget");
    await app.press(Key.ESCAPE);
  });

  it("queries are literal, span no element boundary, and an emptied query empties the label", async () => {
    await open(f.md);
    await app.press("f", Key.CONTROL);
    const cases = [
      // query, count label, marks
      ["a.b", "1 of 1", 1],
      ["a*b", "No matches", 0],
      ["(", "No matches", 0],
      ["plain bold", "No matches", 0], // "bold" is in its own element
      ["", "", 0],
    ];
    for (const [q, count, marks] of cases) {
      await typeQuery(q);
      const b = await bar();
      assert.deepEqual([b.count, b.marks], [count, marks], q);
    }
    await app.press(Key.ESCAPE);
  });

  it("caps the marks at 5,000 and counts only up to them", async () => {
    await open(f.many);
    await app.press("f", Key.CONTROL);
    await typeQuery("word");
    const b = await bar();
    assert.deepEqual([b.marks, b.count], [5000, "1 of 5000"]);
    await app.press(Key.ENTER, Key.SHIFT);
    assert.equal((await bar()).count, "5000 of 5000");
    await app.press(Key.ESCAPE);
    const text = await app.run(`${MATCHES} const a = document.querySelector("${PANE} article.doc");
      return { painted: painted("fm").length + painted("fm-cur").length, marks: a.querySelectorAll("mark").length, nodes: a.querySelector("p").childNodes.length };`);
    assert.deepEqual(text, { painted: 0, marks: 0, nodes: 1 });
  });

  it("every match on screen is painted: after the search, after stepping far and after scrolling", async () => {
    // how many matches lie in the scroller's box unpainted, and how many lie there at all
    const unpainted = (scroller) =>
      app.run(`${MATCHES} const box = document.querySelector("${PANE} ${scroller}").getBoundingClientRect();
        const fm = new Set(painted("fm")); let seen = 0, missing = 0;
        for (const r of matches("fm")) { const m = rectOf(r);
          if (!m.height || m.bottom < box.top || m.top > box.bottom) continue;
          seen++; if (!fm.has(r)) missing++; }
        return { seen: seen > 0, missing };`);
    const settle = () => app.runAsync(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))`);
    const cases = [
      // file, query, scroller, matches counted (the code view's text is in blocks laid out only near the screen)
      [f.long, "lamp", ".body", "1 of 1500"],
      [f.bigjs, "padding", ".fmt", "1 of 3997"],
    ];
    for (const [path, q, scroller, count] of cases) {
      await open(path);
      if (path === f.bigjs) await until(`(() => { const c = document.querySelector("${PANE} .fmt code"); return !!c && !c.dataset.colouring && !c.dataset.filling; })()`, "every block coloured", 60000);
      await app.press("f", Key.CONTROL);
      await typeQuery(q);
      assert.equal((await bar()).count, count, path);
      assert.deepEqual(await unpainted(scroller), { seen: true, missing: 0 }, `${path} at the first`);
      await app.press(Key.ENTER, Key.SHIFT); // the last, far below
      assert.deepEqual(await unpainted(scroller), { seen: true, missing: 0 }, `${path} at the last`);
      await app.run(`const s = document.querySelector("${PANE} ${scroller}"); s.scrollTop = (s.scrollHeight - s.clientHeight) / 2;`);
      await settle();
      assert.deepEqual(await unpainted(scroller), { seen: true, missing: 0 }, `${path} scrolled to the middle`);
      await app.press(Key.ESCAPE);
      assert.equal(await app.run(`${MATCHES} return painted("fm").length + painted("fm-cur").length`), 0, path);
    }
  });

  it("searches the text of each view that has one, the PDF's text layer too; a sound sends the user to its own search", async () => {
    const cases = [
      // file, query, expected count label, expected mark texts
      [f.txt, "alpha", "1 of 2", ["alpha", "ALPHA"]],
      [f.html, "alpha", "1 of 1", ["Alpha"]],
      [f.font, "quick brown", "1 of 7", ["quick brown", "quick brown"]], // the sample rows; the input holds no text node
      [f.pdf, "hello", "1 of 1", ["Hello"]], // the text layer of the page the host draws
      [f.wav, "tone", OWN, []],
    ];
    for (const [path, q, count, texts] of cases) {
      await open(path);
      await app.press("f", Key.CONTROL);
      if (path === f.wav) assert.equal((await bar()).count, OWN, "on opening");
      await typeQuery(q);
      // a PDF's text layer may arrive after the first search
      await app.driver.wait(async () => (await bar()).count === count, 10000).catch(() => {});
      const b = await bar();
      assert.equal(b.count, count, path);
      assert.deepEqual(b.texts.slice(0, texts.length), texts, path);
      if (path !== f.wav) assert.ok(b.marks >= texts.length);
      await app.press(Key.ESCAPE);
      assert.equal((await bar()).open, false, path);
    }
  });

  it("a code view in Raw switches itself and the stored mode to Split, and marks the coloured copy", async () => {
    await open(f.py);
    await app.run(`document.querySelector("${PANE} .codeview .seg button[data-v=raw]").click()`);
    assert.ok(await app.run(`return document.querySelector("${PANE} .codeview").classList.contains("raw")`));
    await app.press("f", Key.CONTROL);
    await typeQuery("total");
    const b = await bar();
    assert.equal(b.count, "1 of 2");
    assert.deepEqual(
      await app.run(`${MATCHES} const v = document.querySelector("${PANE} .codeview");
        return { split: v.classList.contains("split"), on: v.querySelector(".seg .on").dataset.v,
          inCopy: matches("fm", "${PANE} .fmt").length }`),
      { split: true, on: "split", inCopy: 2 },
    );
    await home.waitState((s) => s.codeView === "split");
    await app.press(Key.ESCAPE);
  });

  it("matches in a large code view outlive its colours arriving, and the last one far below is scrolled into view", async () => {
    await open(f.bigjs);
    await app.press("f", Key.CONTROL);
    await typeQuery("needle");
    await until(`(() => { const c = document.querySelector("${PANE} .fmt code"); return !c.dataset.colouring && !c.dataset.filling; })()`, "every block coloured", 60000);
    await app.driver.wait(async () => (await bar()).marks === 3, 10000).catch(() => {});
    let b = await bar();
    assert.deepEqual([b.count, b.marks, b.texts, b.cur], ["1 of 3", 3, ["needle", "needle", "needle"], 0]);
    assert.equal(await app.run(`${MATCHES} return matches("fm", "${PANE} .fmt").length`), 3);
    await app.press(Key.ENTER, Key.SHIFT);
    b = await bar();
    assert.deepEqual([b.count, b.cur], ["3 of 3", 2]);
    const seen = await app.run(`${MATCHES} const fmt = document.querySelector("${PANE} .fmt");
      const m = rectOf(matches("fm-cur")[0]); const r = fmt.getBoundingClientRect();
      return { scrolled: fmt.scrollTop > 0, inView: m.height > 0 && m.top >= r.top && m.bottom <= r.bottom };`);
    assert.deepEqual(seen, { scrolled: true, inView: true });
    await app.press(Key.ESCAPE);
  });

  it("in edit mode selects each occurrence in the text, wrapping, and finds across markup", async () => {
    await open(f.edit);
    await app.press("e", Key.CONTROL);
    await until(`window.lk.editor.value() !== null`, "the editor");
    await app.press("f", Key.CONTROL);
    await typeQuery("foo");
    const sel = () =>
      app.run(`const ed = window.lk.editor, [a, b] = ed.selection();
        return { sel: ed.value().slice(a, b), at: a,
          count: document.querySelector("${PANE} .findbar .cnt").textContent,
          inInput: document.activeElement === document.querySelector("${PANE} .findbar input") };`);
    let s = await sel();
    assert.deepEqual(s, { sel: "foo", at: 4, count: "3 found", inInput: true });
    const text = "one foo\ntwo\nthree FOO\nfour\nFoo five\n";
    const firsts = [text.indexOf("FOO"), text.indexOf("Foo"), 4, text.indexOf("Foo")];
    const steps = [1, 1, 1, -1];
    for (let i = 0; i < steps.length; i++) {
      await app.run(`document.querySelector("${PANE} .findbar button[title^='${steps[i] > 0 ? "Next" : "Previous"}']").click()`);
      s = await sel();
      assert.equal(s.at, firsts[i], `step ${i}`);
      assert.equal(s.sel.toLowerCase(), "foo");
      assert.equal(s.count, "3 found");
    }
    await typeQuery("nothing here");
    assert.equal((await sel()).count, "No matches");
    await app.press(Key.ESCAPE);
    await app.press(Key.ESCAPE); // leaves edit mode

    // plain text then bold: only the editor's text has it whole
    await open(f.md);
    await app.press("e", Key.CONTROL);
    await until(`window.lk.editor.value() !== null`, "the Markdown editor");
    await app.press("f", Key.CONTROL);
    await typeQuery("plain **bold");
    s = await sel();
    assert.deepEqual([s.sel, s.count], ["plain **bold", "1 found"]);
    assert.equal(await app.run(`${MATCHES} return matches("fm").length`), 0);
    await app.press(Key.ESCAPE);
    await app.press(Key.ESCAPE);
    await until(`window.lk.editor.value() === null`, "view mode again");
  });

  it("in a picture, the recognised lines are searched once they are read", async () => {
    const shot = join(home.docs, "shot.png");
    execFileSync("convert", ["-size", "900x200", "xc:white", "-fill", "black", "-font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "-pointsize", "32", "-draw", "text 30,70 'Quarterly report'", "-draw", "text 30,150 'Report of sales'", shot]);
    await open(shot);
    await app.press("f", Key.CONTROL);
    assert.equal((await bar()).count, OWN);
    await app.press(Key.ESCAPE);
    await app.run(`Array.from(document.querySelectorAll("${PANE} button")).find((b) => b.textContent === "Analyze image").click()`);
    await until(`document.querySelectorAll("${PANE} .ocrline").length >= 2`, "the recognised lines", 60000);
    await app.press("f", Key.CONTROL);
    await typeQuery("report");
    const b = await bar();
    assert.deepEqual([b.count, b.texts], ["1 of 2", ["report", "Report"]]);
    await app.press(Key.ESCAPE);
  });
});
