// The sidebar's folder search in the real program, over a real folder: the
// answer in groups, a hit opening its document at the first match, the
// tree coming back, stale answers dropped and the limits' notes.
import { describe, it, before, after, test } from "node:test";
import assert from "node:assert/strict";
import { Home, launch, Key, sleep } from "./harness.mjs";

describe("folder search", () => {
  let home;
  let app;
  let proj;

  before(async () => {
    home = new Home();
    proj = home.folder("proj");
    home.file("proj/Budget-2024.md", "# Plan\n\nThe budget <draft> & co\n\nx\n\nx\n\nx\nBUDGET again\n");
    const lines = Array.from({ length: 300 }, (_, i) => `line ${i + 1} of filler`);
    lines[239] = "Here the Budget is tight";
    home.file("proj/sub/Deep Folder/notes.txt", lines.join("\n") + "\n");
    home.file("proj/node_modules/budget.md", "budget\n"); // never searched
    home.file("proj/big/many.txt", Array.from({ length: 400 }, (_, i) => `needle ${i}`).join("\n") + "\n");
    home.file("proj/alpha-only.md", "alpha\n");
    home.file("proj/omega-only.md", "omega\n");
    app = await launch(home, { args: [proj] });
    await until(`document.getElementById("folderName").textContent === "proj"`, "the folder in the sidebar");
  });
  after(() => home && home.cleanup());

  const until = (expr, what, timeout = 10000) => app.until(expr, what, timeout);

  // Types into the search box as a user does, replacing what it holds.
  async function typeSearch(q) {
    await app.run(`const s = document.getElementById("search"); s.focus(); s.select();`);
    await app.press(Key.BACK_SPACE);
    if (q) await app.driver.actions().sendKeys(q).perform();
  }

  // on screen: a box with room (the tree steps back to no room under the answer)
  const SEEN = `const seen = (el) => el.getClientRects().length > 0 && el.getBoundingClientRect().height > 0;`;
  const shown = () =>
    app.run(`${SEEN} const r = document.getElementById("results");
      return { results: seen(r), tree: seen(document.getElementById("tree")),
        rows: Array.from(r.children).map((c) => c.className === "hit"
          ? { p: c.querySelector(".p").textContent, t: c.querySelector(".t") ? c.querySelector(".t").innerHTML : null, title: c.title }
          : c.className + ": " + c.textContent) };`);

  // Searches and waits for a new answer to be drawn.
  async function resultsFor(q) {
    await app.run(`window.__old = document.getElementById("results").firstChild`);
    await typeSearch(q);
    await until(`(() => { const r = document.getElementById("results");
      return !r.classList.contains("hidden") && r.firstChild !== null && r.firstChild !== window.__old; })()`, "results for " + q);
    return shown();
  }

  it("shows name hits, then text hits with relative paths, line numbers and the first match marked", async () => {
    const s = await resultsFor("budget");
    assert.equal(s.tree, false);
    assert.deepEqual(s.rows, [
      "group: File names (1)",
      { p: "Budget-2024.md", t: null, title: proj + "/Budget-2024.md" },
      "group: Text matches (3)",
      { p: "Budget-2024.md:3", t: "The <mark>budget</mark> &lt;draft&gt; &amp; co", title: proj + "/Budget-2024.md" },
      { p: "Budget-2024.md:10", t: "<mark>BUDGET</mark> again", title: proj + "/Budget-2024.md" },
      { p: "sub/Deep Folder/notes.txt:240", t: "Here the <mark>Budget</mark> is tight", title: proj + "/sub/Deep Folder/notes.txt" },
    ]);
  });

  it("a click on a hit opens the document at its first match with the find bar open", async () => {
    await resultsFor("budget");
    // revealing the document's row in the tree behind the results scrolls nothing in sight
    const place = `return { box: Math.round(document.getElementById("search").getBoundingClientRect().top), side: document.getElementById("side").scrollTop }`;
    const before = await app.run(place);
    await app.run(`Array.from(document.querySelectorAll("#results .hit")).find((h) => h.title.endsWith("notes.txt")).click()`);
    await until(`(document.querySelector("#tabbar .tab.active") || {}).title === ${JSON.stringify(proj + "/sub/Deep Folder/notes.txt")}`, "the tab");
    const state = await until(`(() => {
      const p = document.querySelector(".pane.active"); const bar = p.querySelector(".findbar");
      // the current match is a range painted through the "fm-cur" highlight
      const cur = Array.from(CSS.highlights.get("fm-cur") || []).find((x) => x.startContainer.isConnected && p.contains(x.startContainer));
      const body = p.querySelector(".body");
      if (!cur) return null;
      const live = document.createRange(); live.setStart(cur.startContainer, cur.startOffset); live.setEnd(cur.endContainer, cur.endOffset);
      const m = live.getBoundingClientRect(); const r = body.getBoundingClientRect();
      // the scroller may be the pane's body or a pane of the view inside it
      let scrolled = false;
      for (let e = cur.startContainer.parentElement; e && e !== p; e = e.parentElement) scrolled = scrolled || e.scrollTop > 0;
      return { open: !bar.classList.contains("hidden"), query: bar.querySelector("input").value, count: bar.querySelector(".cnt").textContent,
        text: live.toString(), scrolled, inView: m.top >= r.top && m.bottom <= r.bottom };
    })()`, "the first match");
    assert.deepEqual(state, { open: true, query: "budget", count: "1 of 1", text: "Budget", scrolled: true, inView: true });
    // the results stay; the document's row is marked in the tree behind them
    assert.equal((await shown()).results, true);
    assert.deepEqual(await app.run(place), before);
    assert.equal(await app.run(`return !!document.querySelector("#tree .row.active")`), true);
    await app.press(Key.ESCAPE);
  });

  it("short queries show the tree; Escape in the box empties it, shows the tree and leaves the box", async () => {
    await resultsFor("budget");
    await typeSearch("b");
    await until(`(() => { ${SEEN} return seen(document.getElementById("tree")); })()`, "the tree for one letter");
    assert.equal((await shown()).results, false);
    await resultsFor("budget");
    await app.run(`document.getElementById("search").focus()`);
    await app.press(Key.ESCAPE);
    const s = await app.run(`${SEEN} return { value: document.getElementById("search").value, focused: document.activeElement === document.getElementById("search"),
      tree: seen(document.getElementById("tree")) }`);
    assert.deepEqual(s, { value: "", focused: false, tree: true });
  });

  it("says when nothing was found and when a limit cut the answer", async () => {
    const cases = [
      // query, last rows
      ["zzqx", ['empty: Nothing found for "zzqx" in proj']],
      ["needle", ["empty: Showing the first 300 matches; narrow the search."]],
      ["a.b*", ['empty: Nothing found for "a.b*" in proj']],
    ];
    for (const [q, tail] of cases) {
      const s = await resultsFor(q);
      assert.deepEqual(s.rows.slice(-tail.length), tail, q);
      if (q === "needle") assert.equal(s.rows.filter((r) => typeof r === "object").length, 300);
    }
  });

  it("an answer that arrives after the query changed is not shown", async () => {
    await typeSearch("");
    // Everything drawn into the results from now on, in order.
    await app.run(`window.__drawn = []; const r = document.getElementById("results");
      window.__obs = new MutationObserver(() => window.__drawn.push(Array.from(r.querySelectorAll(".hit .p")).map((p) => p.textContent).join("|")));
      window.__obs.observe(r, { childList: true, subtree: true });`);
    // "alpha" is asked for when its 300 ms of quiet end; in the very next task,
    // long before the host can answer, the box already says "omega".
    await app.run(`const s = document.getElementById("search");
      s.value = "alpha"; s.dispatchEvent(new Event("input"));
      setTimeout(() => { s.value = "omega"; s.dispatchEvent(new Event("input")); }, 300);`);
    await until(`Array.from(document.querySelectorAll("#results .hit .p")).some((p) => p.textContent.startsWith("omega-only.md"))`, "omega's answer");
    await sleep(500);
    const drawn = await app.run(`window.__obs.disconnect(); return window.__drawn`);
    assert.ok(!drawn.some((d) => d.includes("alpha-only")), JSON.stringify(drawn));
    assert.ok(drawn.some((d) => d.includes("omega-only")));
  });

  it("Ctrl+Shift+F shows the sidebar and puts the focus in the box", async () => {
    await app.run(`document.querySelector(".pane.active .body, #content").focus()`);
    await app.press("b", Key.CONTROL);
    await until(`document.body.classList.contains("no-side")`, "the sidebar hidden");
    await app.press("F", Key.CONTROL, Key.SHIFT);
    await until(`!document.body.classList.contains("no-side") && document.activeElement === document.getElementById("search")`, "the box focused");
  });
});

test("without a folder the search asks the user to open one", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const app = await launch(home);
  assert.equal(await app.run(`return document.getElementById("folderName").textContent`), "No folder open");
  await app.run(`const s = document.getElementById("search"); s.focus();`);
  await app.driver.actions().sendKeys("anything").perform();
  await app.driver.wait(async () => app.run(`return !document.getElementById("results").classList.contains("hidden")`), 5000);
  const rows = await app.run(`return Array.from(document.getElementById("results").children).map((c) => c.className + ": " + c.textContent)`);
  assert.deepEqual(rows, ["empty: Open a folder first (\u{1F4C1} above)."]);
});

test("a search the host refuses shows its error as the only row", async (t) => {
  // A stored folder that is no absolute path reaches lkSearch as it is, which
  // refuses it. (A folder removed on disk is no failure: it finds nothing.)
  const home = new Home();
  t.after(() => home.cleanup());
  home.file(home.stateFile, JSON.stringify({ folder: "notes/relative" }));
  const app = await launch(home);
  await app.run(`const s = document.getElementById("search"); s.focus();`);
  await app.driver.actions().sendKeys("budget").perform();
  await app.driver.wait(async () => app.run(`const r = document.getElementById("results");
    return !r.classList.contains("hidden") && r.children.length > 0`), 5000);
  const rows = await app.run(`return Array.from(document.getElementById("results").children).map((c) => c.className + ": " + c.textContent)`);
  // (the page's path helper writes a relative path with "\\"; only the row matters here)
  assert.equal(rows.length, 1, JSON.stringify(rows));
  assert.match(rows[0], /^empty: not an absolute path: notes.relative$/);
});
