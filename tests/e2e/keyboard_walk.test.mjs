// A keyboard-only walk through the everyday work: every step is a key
// pressed through WebDriver's actions or typed into a file dialog with
// xdotool, never a click or a page call; after each step the focus is
// where a keyboard user expects it.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { Home, launch, Key, chooseInDialog, questionBox, sleep } from "./harness.mjs";

// The focused element, described for the checks.
const FOCUSED = `const el = document.activeElement;
  if (!el || el === document.body) return null;
  return { id: el.id, role: el.getAttribute("role") || el.tagName.toLowerCase(), text: (el.textContent || "").trim().slice(0, 60),
           cls: el.className && typeof el.className === "string" ? el.className : "",
           selected: el.getAttribute("aria-selected"), inPane: !!el.closest(".pane.active"), visible: el.getClientRects().length > 0 };`;

describe("keyboard only", () => {
  let home;
  let app;
  let dir;

  before(async () => {
    home = new Home();
    dir = home.folder("walk");
    home.file("walk/alpha.md", "# Alpha\n\nThe word alphaword is here.\n");
    home.file("walk/beta.md", "# Beta\n\nThe word betaword is here.\n");
    home.file("walk/gamma.md", "# Gamma\n");
    app = await launch(home);
  });
  after(() => home && home.cleanup());

  const focused = () => app.run(FOCUSED);
  const keys = (...k) => app.driver.actions().sendKeys(...k).perform();
  const until = (expr, what, timeout = 10000) => app.until(expr, what, timeout);

  // Presses key until the focus matches test; fails after limit presses.
  async function tabTo(test, what, key = Key.TAB, limit = 60) {
    for (let i = 0; i < limit; i++) {
      const f = await focused();
      if (f && test(f)) return f;
      if (key === "shift-tab") await app.press(Key.TAB, Key.SHIFT);
      else await app.press(key);
    }
    throw new Error("the focus never reached " + what + "; last: " + JSON.stringify(await focused()));
  }

  const activeIs = (name) => until(`document.querySelector("#tabbar .tab.active .nm")?.textContent === ${JSON.stringify(name)}`, name + " active");

  // the same element, as far as its description tells
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

  it("opens a folder, opens, switches, finds, edits, saves and closes documents, and applies the file types", async () => {
    // the welcome screen's "Open folder", reached with Tab
    const start = await tabTo((f) => f.id === "w-folder", "Open folder");
    assert.equal(start.visible, true);
    await app.press(Key.ENTER);
    // the dialog opens on its Recent list, where a typed folder cannot be chosen: Alt+Home goes home first
    execFileSync("xdotool", ["windowfocus", "--sync", await questionBox(app, 8000, "Open folder")]);
    await sleep(300);
    execFileSync("xdotool", ["key", "alt+Home"]);
    await sleep(500);
    await chooseInDialog(app, "Open folder", dir);
    await until(`document.getElementById("folderName").textContent === "walk"`, "the folder in the sidebar", 20000);
    // the focus comes back to the page, on a control that shows
    await until(`document.activeElement && document.activeElement !== document.body`, "the focus back in the page");
    assert.equal((await focused()).visible, true);

    // the tree: Tab reaches its first row, Enter opens it and the focus goes to the document
    let f = await tabTo((x) => x.role === "treeitem", "the folder tree");
    assert.match(f.text, /alpha\.md$/);
    await app.press(Key.ENTER);
    await activeIs("alpha.md");
    await until(`!!document.activeElement?.closest(".pane.active")`, "the focus in alpha.md");
    // back to the tree, which kept its row; Down and Enter open the next
    f = await tabTo((x) => x.role === "treeitem", "the folder tree again", "shift-tab");
    assert.deepEqual([f.text.endsWith("alpha.md"), f.selected], [true, "true"]);
    await app.press(Key.ARROW_DOWN);
    f = await focused();
    assert.deepEqual([f.role, f.text.endsWith("beta.md")], ["treeitem", true]);
    await app.press(Key.ENTER);
    await activeIs("beta.md");
    await until(`!!document.activeElement?.closest(".pane.active")`, "the focus in beta.md");

    // the tab list: Shift+Tab back to the selected tab, Left to the other, Enter shows it
    f = await tabTo((x) => x.role === "tab", "the tab list", "shift-tab");
    assert.deepEqual([f.text.includes("beta.md"), f.selected], [true, "true"]);
    await app.press(Key.ARROW_LEFT);
    f = await focused();
    assert.deepEqual([f.text.includes("alpha.md"), f.selected], [true, "false"]);
    await app.press(Key.ENTER);
    await until(`document.querySelector("#tabbar .tab.active .nm").textContent === "alpha.md"`, "alpha.md shown");
    assert.equal((await focused()).selected, "true");

    // find; closing the bar gives the focus back to the tab it came from
    const beforeFind = await focused();
    await app.press("f", Key.CONTROL);
    f = await focused();
    assert.equal(f.role, "input");
    await keys("word");
    await until(`/1/.test(document.querySelector(".pane.active .findbar .cnt").textContent)`, "the count");
    await app.press(Key.ESCAPE);
    f = await focused();
    assert.ok(same(f, beforeFind), "the focus back where it was: " + JSON.stringify([beforeFind, f]));

    // edit and save
    await app.press("e", Key.CONTROL);
    await until(`document.activeElement && !!document.activeElement.closest(".pane.active .editor")`, "the focus in the editor");
    await app.press(Key.END, Key.CONTROL);
    await keys(Key.ENTER, "Added by keys.");
    await app.press("s", Key.CONTROL);
    await until(`document.getElementById("live").textContent === "Saved alpha.md"`, "the save read out");
    assert.match(readFileSync(`${dir}/alpha.md`, "utf8"), /Added by keys\.\n?$/);

    // closing the tab: the focus goes to the document now shown
    await app.press(Key.ESCAPE);
    await app.press("w", Key.CONTROL);
    await until(`document.querySelectorAll("#tabbar .tab").length === 1`, "one tab left");
    await until(`!!document.activeElement?.closest(".pane.active")`, "the focus in the remaining document");

    // the open dialog: cancelled, the focus stays; a document chosen takes it
    const beforeOpen = await focused();
    assert.ok(beforeOpen.inPane);
    await app.press("o", Key.CONTROL);
    await chooseInDialog(app, "^Open documents$", null);
    await sleep(500);
    f = await focused();
    assert.ok(same(f, beforeOpen), "the focus stays after a cancelled dialog: " + JSON.stringify([beforeOpen, f]));
    await app.press("o", Key.CONTROL);
    await chooseInDialog(app, "^Open documents$", `${dir}/gamma.md`);
    await activeIs("gamma.md");
    await until(`!!document.activeElement?.closest(".pane.active") && document.activeElement.getClientRects().length > 0`, "the focus in gamma.md");

    // Delete in the tab list closes the focused tab; the focus stays in the list, on the tab now shown
    f = await tabTo((x) => x.role === "tab", "the tab list", "shift-tab");
    assert.deepEqual([f.text.includes("gamma.md"), f.selected], [true, "true"]);
    await app.press(Key.DELETE);
    await until(`document.querySelectorAll("#tabbar .tab").length === 1`, "one tab left");
    await until(`document.activeElement?.getAttribute("role") === "tab"`, "the focus on the remaining tab");
    f = await focused();
    assert.deepEqual([f.text.includes("beta.md"), f.selected], [true, "true"]);

    // the toolbar is one Tab stop; End and Left reach the File types button
    await tabTo((x) => x.role === "button" && x.id.startsWith("btn-"), "the toolbar");
    await app.press(Key.END);
    assert.equal((await focused()).id, "btn-theme");
    await app.press(Key.ARROW_LEFT);
    assert.equal((await focused()).id, "btn-types");
    await app.press(Key.ENTER);
    await until(`!document.getElementById("types").classList.contains("hidden")`, "the panel");
    await until(`document.activeElement?.id === "t-title"`, "the focus on the panel's title");
    await tabTo((x) => x.id === "t-apply", "Apply", Key.TAB, 300);
    const said = await app.run(`return document.getElementById("live").textContent`);
    await app.press(Key.ENTER);
    await until(`document.getElementById("live").textContent !== ${JSON.stringify(said)}`, "the answer read out");
    await app.press(Key.ESCAPE);
    await until(`document.getElementById("types").classList.contains("hidden")`, "the panel closed");
    await sleep(100);
    assert.equal((await focused()).id, "btn-types", "the focus goes back to the button that opened the panel");
  });
});
