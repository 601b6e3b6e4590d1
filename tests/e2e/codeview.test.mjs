// The code view end to end: the two panes, JSON pretty-printing, detection of
// programs in .txt files, the mode remembered across restarts, coupled
// scrolling, the colouring limit and large files coloured without blocking.
import { describe, it, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { Home, launch, sleep, until, Key, EDITOR } from "./harness.mjs";


// What the active pane shows.
const paneState = (app) =>
  app.run(`const p = document.querySelector(".pane.active");
    const v = p.querySelector(".codeview");
    if (!v) return { plain: !!p.querySelector("pre.plain") };
    const code = v.querySelector(".fmt code");
    return {
      mode: v.className,
      lang: v.querySelector(".codebar .lang").textContent,
      on: v.querySelector(".seg button.on").dataset.v,
      gutter: v.querySelector(".gutter").textContent,
      left: v.querySelector(".raw pre.src").textContent,
      right: code.textContent,
      spans: code.querySelectorAll("span[class^=hljs-]").length,
      // the blocks on screen are coloured once this goes, every block once filling goes too
      colouring: code.dataset.colouring === "1" || code.dataset.filling === "1",
      status: document.getElementById("status").textContent,
    };`);

const PROGRAM = Array.from({ length: 60 }, (_, i) =>
  `def step_${i}(values, limit=${i}):\n    """Keep what is under the limit."""\n    out = [v for v in values if v < limit]\n    return sorted(out)\n`,
).join("\n");

describe("code view", () => {
  let home;
  // Each case on a home of its own: a case that fails leaves nothing running for the next.
  beforeEach(() => {
    home = new Home();
  });
  afterEach(() => home.cleanup());

  it("shows JSON as written on the left and pretty-printed on the right, with the note only when it differs", async () => {
    const one = home.file("one.json", '{"name":"x","n":12345678901234567890,"list":[1,2]}');
    const tidy = home.file("tidy.json", '{\n  "a": 1\n}\n');
    const bad = home.file("bad.json", '{"a": 1,,}');
    const app = await launch(home, { args: [one, tidy, bad] });
    await app.run(`document.querySelector("#tabbar .tab[title$='one.json']").click()`);
    const s = await paneState(app);
    assert.equal(s.mode, "codeview split");
    assert.equal(s.lang, "JSON \u00b7 pretty-printed on the right");
    assert.equal(s.left, '{"name":"x","n":12345678901234567890,"list":[1,2]}');
    assert.equal(s.gutter, "1");
    assert.equal(s.right, '{\n  "name": "x",\n  "n": 12345678901234567890,\n  "list": [\n    1,\n    2\n  ]\n}');
    assert.ok(s.spans > 3, "coloured");
    assert.match(s.status, /JSON/);
    await app.run(`document.querySelector("#tabbar .tab[title$='tidy.json']").click()`);
    const t = await paneState(app);
    assert.equal(t.lang, "JSON");
    assert.equal(t.gutter, "1\n2\n3\n4");
    await app.run(`document.querySelector("#tabbar .tab[title$='bad.json']").click()`);
    const b = await paneState(app);
    assert.equal(b.lang, "JSON");
    assert.equal(b.right, '{"a": 1,,}');
    await app.quit();
  });

  it("detects a program in a .txt file and leaves prose and unknown kinds plain", async () => {
    const prog = home.file("script.txt", PROGRAM);
    const prose = home.file("letter.txt", "Dear team,\n\nthank you for the careful work on the release. We meet on Thursday.\n".repeat(5));
    const log = home.file("run.log", PROGRAM);
    const app = await launch(home, { args: [prog, prose, log] });
    await app.run(`document.querySelector("#tabbar .tab[title$='script.txt']").click()`);
    // plain at once, the code view once detection in its worker answers
    const s = await until(async () => {
      const st = await paneState(app);
      return st.plain ? null : st;
    }, 20000, "the detected code view");
    assert.equal(s.lang, "Python \u00b7 detected from the content");
    for (const name of ["letter.txt", "run.log"]) {
      await app.run(`document.querySelector("#tabbar .tab[title$='${name}']").click()`);
      assert.deepEqual(await paneState(app), { plain: true }, name);
    }
    await app.quit();
  });

  it("keeps the window painting while .txt files that are slow to examine open, and when edit mode ends on one", async () => {
    // 30 KB of repeated words took some grammars of the detection tens of
    // seconds; the others are built to make a matcher scan far ahead
    const words = ("word ".repeat(12) + "\n").repeat(500);
    const texts = [
      ["words.txt", words],
      ["one-line.txt", "word ".repeat(6000)],
      ["open-comment.txt", "/* " + words],
      ["open-string.txt", "x = \"" + words],
      ["brackets.txt", "f(".repeat(4000) + "\n" + words.slice(0, 10000)],
      ["types.txt", ("static int value, other; unsigned long long item " + "\n").repeat(400)],
      ["tags.txt", ("<a b=\"" + "word ".repeat(10) + "\n").repeat(400)],
    ];
    const paths = texts.map(([name, text]) => home.file(name, text));
    // the same text where nothing is examined: what showing it costs this machine
    const references = [home.file("words.log", words), home.file("one-line.log", "word ".repeat(6000))];
    const app = await launch(home, { args: [home.file("warm.py", "print(1)\n")] });
    // the longest gap between frames while act runs and for 3.5 s after its pane stands (beyond the detection's budget)
    const worstGap = (act, ...args) => app.runAsync(`
      const [path] = arguments;
      let last = performance.now(), worst = 0, on = true;
      const frame = (t) => { worst = Math.max(worst, t - last); last = t; if (on) requestAnimationFrame(frame); };
      requestAnimationFrame(frame);
      ${act}
      await new Promise((res) => {
        const poll = () => {
          const tab = document.querySelector("#tabbar .tab.active");
          const p = document.querySelector(".pane.active");
          if (tab && tab.title === path && p && p.querySelector("pre.plain, .codeview")) res(); else setTimeout(poll, 10);
        };
        poll();
      });
      await new Promise((res) => setTimeout(res, 3500));
      on = false;
      return { worst: Math.max(worst, performance.now() - last), plain: !!document.querySelector(".pane.active pre.plain") };`, ...args);
    const ref = { worst: 0 };
    for (const path of references) ref.worst = Math.max(ref.worst, (await worstGap(`window.lk.openPaths([path]);`, path)).worst);
    // a blocked window shows the whole detection as one gap (18 s and more);
    // a busy machine stalls on its own while showing 30 KB (0.6 s at a load of 20)
    const allowed = Math.max(100, 3 * ref.worst);
    for (const [i, [name]] of texts.entries()) {
      const r = await worstGap(`window.lk.openPaths([path]);`, paths[i]);
      console.log(`${name}: worst frame gap ${r.worst.toFixed(0)} ms (the same text as .log: ${ref.worst.toFixed(0)} ms)`);
      assert.ok(r.worst < allowed, `${name}: longest gap between frames ${r.worst.toFixed(0)} ms, allowed ${allowed.toFixed(0)} ms`);
      // the ordinary text is no code; the others are built for time, not for the answer
      if (name === "words.txt") assert.equal(r.plain, true, name + " shows as plain text");
    }
    // an edit at the start makes a sample detection has not seen yet
    await app.run(`document.querySelector("#tabbar .tab[title$='/words.txt']").click()`);
    await app.press("e", Key.CONTROL);
    await app.until(`window.lk.editor.value() !== null && !!document.querySelector(${JSON.stringify(EDITOR)})`, "the editor");
    await app.run(`window.lk.editor.select(0)`);
    await (await app.driver.findElement({ css: EDITOR })).sendKeys("start ");
    const r = await worstGap(`document.getElementById("btn-edit").click();`, paths[0]);
    console.log(`leaving edit mode: worst frame gap ${r.worst.toFixed(0)} ms`);
    assert.ok(r.worst < allowed, `leaving edit mode: longest gap between frames ${r.worst.toFixed(0)} ms, allowed ${allowed.toFixed(0)} ms`);
    assert.equal(r.plain, true);
    await app.quit();
  });

  it("keeps Raw for the next code view and across a restart", async () => {
    const a = home.file("a.py", "print('a')\n");
    const b = home.file("b.c", "int main(void) { return 0; }\n");
    let app = await launch(home, { args: [a] });
    await app.run(`document.querySelector(".pane.active .seg button[data-v=raw]").click()`);
    assert.equal((await paneState(app)).mode, "codeview raw");
    await home.waitState((s) => s.codeView === "raw");
    await app.quit();
    app = await launch(home, { args: [b] });
    const s = await paneState(app);
    assert.equal(s.mode, "codeview raw");
    assert.equal(s.on, "raw");
    assert.equal(s.lang, "C");
    await app.quit();
  });

  it("scrolling the left pane to its end scrolls the right to its end, whatever their lengths", async () => {
    const rows = Array.from({ length: 300 }, (_, i) => ({ id: i }));
    // the source as one value per line, so both panes scroll, the right one twice as far
    const doc = home.file("list.json", "[\n" + rows.map((r) => JSON.stringify(r)).join(",\n") + "\n]");
    const app = await launch(home, { args: [doc] });
    let nudge = 0;
    const s = await until(async () => {
      // a slightly different place each round, so each round scrolls anew
      await app.run(`const a = document.querySelector(".pane.active .codeview > .raw"); a.scrollTop = a.scrollHeight - arguments[0];`, nudge++ % 2 ? 0 : 30);
      await sleep(150);
      await app.run(`const a = document.querySelector(".pane.active .codeview > .raw"); a.scrollTop = a.scrollHeight;`);
      await sleep(400);
      return app.run(`const v = document.querySelector(".pane.active .codeview");
        const a = v.querySelector(".raw"), b = v.querySelector(".fmt");
        const s = { aMax: a.scrollHeight - a.clientHeight, a: a.scrollTop, bMax: b.scrollHeight - b.clientHeight, b: b.scrollTop };
        return s.a > 0 && Math.abs(s.b - s.bMax) <= 1 ? s : null;`);
    }, 20000, "the right pane at its end");
    assert.ok(s.bMax > s.aMax * 1.5, JSON.stringify(s));
    await app.quit();
  });

  it("shows a file beyond 1,500,000 characters plain, and colours a large one without holding the page", async () => {
    const line = "const value = compute(1, 'two', [3]); // note\n"; // 46 characters
    const over = home.file("over.js", line.repeat(Math.floor(1500001 / line.length)) + "x".repeat(1500001 % line.length));
    const large = home.file("large.js", line.repeat(8000)); // 368,000 characters
    const app = await launch(home, { args: [over, large] });
    await app.run(`document.querySelector("#tabbar .tab[title$='over.js']").click()`);
    assert.equal(await app.run(`return document.querySelector(".pane.active pre.plain").textContent.length`), 1500001);
    await app.run(`document.querySelector("#tabbar .tab[title$='large.js']").click()`);
    const s = await until(async () => {
      const st = await paneState(app);
      return st.colouring ? null : st;
    }, 60000, "the coloured copy");
    assert.equal(s.right, line.repeat(8000));
    assert.equal(s.left, line.repeat(8000));
    assert.equal(s.gutter, Array.from({ length: 8001 }, (_, i) => i + 1).join("\n"));
    assert.ok(s.spans >= 8000 * 3, "spans: " + s.spans);
    await app.quit();
  });

  it("a large file coloured in two halves at once is coloured as a whole, a comment across the cut too", async () => {
    // 8,000 lines of code (480,000 characters) in blocks of 200 lines: the
    // cut near the middle falls at a block boundary; in the second file a
    // block comment holding code-like lines runs across it
    const code = (i) => `const v${i} = compute(${i}); // a note that makes the line longer`;
    const lines = Array.from({ length: 8000 }, (_, i) => code(i));
    const commented = lines.map((l, i) => (i === 3000 ? "/* start of a long comment" : i > 3000 && i < 5000 ? `const inComment${i} = 1;` : i === 5000 ? "end */" : l));
    const cases = [
      // file, block (200 lines each) to look at, whether that block is inside the comment
      [home.file("halves.js", lines.join("\n") + "\n"), 20, false],
      [home.file("across.js", commented.join("\n") + "\n"), 20, true],
    ];
    for (const [path, block, inComment] of cases) {
      const app = await launch(home, { args: [path] });
      await until(() => app.run(`const c = document.querySelector(".pane.active .fmt code"); return !!c && !c.dataset.colouring && !c.dataset.filling;`), 60000, "every block coloured");
      const seen = await app.run(`const blocks = document.querySelectorAll(".pane.active .fmt code .cb");
        const look = (b) => ({ keywords: Array.from(b.querySelectorAll(".hljs-keyword")).filter((k) => !k.closest(".hljs-comment")).length,
          comments: b.querySelectorAll(".hljs-comment").length });
        return { first: look(blocks[0]), at: look(blocks[arguments[0]]), last: look(blocks[39]),
          // each coloured block holds the same lines as the file's block beside it
          aligned: Array.from(document.querySelectorAll(".pane.active .raw pre.src .cb")).every((r, i) => blocks[i] && blocks[i].textContent === r.textContent) };`, block);
      assert.equal(seen.aligned, true, path);
      // every block of code has its keywords coloured: those after the cut too
      assert.equal(seen.first.keywords, 200, path);
      assert.equal(seen.last.keywords, 200, path);
      if (inComment) assert.deepEqual(seen.at, { keywords: 0, comments: 1 }, path);
      else assert.equal(seen.at.keywords, 200, path);
      await app.quit();
    }
  });
});
