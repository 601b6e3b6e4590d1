// Activating, cycling and closing tabs with real key presses and clicks.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { Home, launch, Key } from "./harness.mjs";

describe("tabs", () => {
  let home;
  let app;
  const names = ["a.md", "b.txt", "c.md", "d.txt", "e.md"];

  before(async () => {
    home = new Home();
    const paths = names.map((n) => home.file(n, `# ${n}\n\ncontent of ${n}\n`));
    app = await launch(home, { args: paths });
  });
  after(() => home && home.cleanup());

  const active = () => app.activeName();
  const open = async () => (await app.tabs()).map((t) => t.name);

  it("starts on the last file", async () => {
    assert.deepEqual(await open(), names);
    assert.equal(await active(), "e.md");
  });

  it("Ctrl+1 to Ctrl+9 pick a tab by position; a position without a tab does nothing", async () => {
    const cases = [
      ["1", "a.md"],
      ["3", "c.md"],
      ["9", "c.md"],
      ["6", "c.md"],
      ["5", "e.md"],
      ["2", "b.txt"],
    ];
    for (const [digit, expected] of cases) {
      await app.press(digit, Key.CONTROL);
      assert.equal(await active(), expected, "Ctrl+" + digit);
    }
  });

  it("Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp cycle and wrap both ways", async () => {
    const cases = [
      ["5", [Key.TAB, Key.CONTROL], "a.md"],
      ["1", [Key.TAB, Key.CONTROL, Key.SHIFT], "e.md"],
      ["2", [Key.TAB, Key.CONTROL], "c.md"],
      ["2", [Key.TAB, Key.CONTROL, Key.SHIFT], "a.md"],
      ["5", [Key.PAGE_DOWN, Key.CONTROL], "a.md"],
      ["1", [Key.PAGE_UP, Key.CONTROL], "e.md"],
      ["3", [Key.PAGE_DOWN, Key.CONTROL], "d.txt"],
      ["3", [Key.PAGE_UP, Key.CONTROL], "b.txt"],
    ];
    for (const [start, [key, ...mods], expected] of cases) {
      await app.press(start, Key.CONTROL);
      await app.press(key, ...mods);
      assert.equal(await active(), expected, `from tab ${start} with ${JSON.stringify([key, ...mods])}`);
    }
    // The page, not the browser, took the keys: the window title follows.
    assert.equal(await app.waitWindowTitle("b.txt – Folioquill"), "b.txt – Folioquill");
  });

  it("closing follows the neighbour rules", async () => {
    const closeBtn = (name) =>
      app.run(
        `const b = Array.from(document.querySelectorAll("#tabbar .tab")).find((x) => x.querySelector(".nm").textContent === arguments[0]);
         b.querySelector(".x").click();`,
        name,
      );

    // the active tab in the middle: its right neighbour
    await app.press("3", Key.CONTROL);
    await closeBtn("c.md");
    assert.deepEqual(await open(), ["a.md", "b.txt", "d.txt", "e.md"]);
    assert.equal(await active(), "d.txt");

    // a tab that is not active: the active one stays
    await closeBtn("a.md");
    assert.deepEqual(await open(), ["b.txt", "d.txt", "e.md"]);
    assert.equal(await active(), "d.txt");

    // the active last tab, with Ctrl+W: its left neighbour
    await app.press("3", Key.CONTROL);
    assert.equal(await active(), "e.md");
    await app.press("w", Key.CONTROL);
    assert.deepEqual(await open(), ["b.txt", "d.txt"]);
    assert.equal(await active(), "d.txt");

    // Ctrl+Tab with one tab stays
    await closeBtn("b.txt");
    await app.press(Key.TAB, Key.CONTROL);
    assert.equal(await active(), "d.txt");

    // the only tab: the welcome screen and the plain title
    await closeBtn("d.txt");
    assert.deepEqual(await open(), []);
    const shown = await app.run(`return {
      welcome: !document.getElementById("welcome").classList.contains("hidden"),
      panes: document.querySelectorAll("#content .pane").length,
      title: document.title }`);
    assert.deepEqual(shown, { welcome: true, panes: 0, title: "Folioquill" });
    assert.equal(await app.waitWindowTitle("Folioquill"), "Folioquill");
    await home.waitState((s) => s.tabs.length === 0 && s.active === 0);
  });
});
