// Start-up with files and folders, the start arguments, and what survives a
// restart: tabs, the active tab and the theme.
import { test } from "node:test";
import assert from "node:assert/strict";
import { rmSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { basename } from "node:path";
import { spawnSync, execFileSync } from "node:child_process";
import { Home, launch, Key, alive, sleep, webProcesses } from "./harness.mjs";

test("files and folders on the command line: tabs in order, last active, first folder in the sidebar", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const a = home.file("one/a.md", "# Alpha\n");
  const b = home.file("b.txt", "plain\n");
  const c = home.file("two/c.md", "# Gamma\n");
  home.file("one/notes.txt", "in the first folder\n");
  const first = home.folder("one");
  const second = home.folder("two");
  const missing = home.docs + "/missing.md";

  const app = await launch(home, { args: [a, first, b, second, missing, c] });

  assert.deepEqual(
    (await app.tabs()).map((x) => [x.path, x.active]),
    [
      [a, false],
      [b, false],
      [c, true],
    ],
  );
  assert.equal(await app.waitWindowTitle("c.md – Folioquill"), "c.md – Folioquill");

  const side = await app.run(`return {
    name: document.getElementById("folderName").textContent,
    title: document.getElementById("folderName").title,
    rows: Array.from(document.querySelectorAll("#tree .row")).map((r) => r.dataset.path) }`);
  assert.equal(side.name, "one");
  assert.equal(side.title, first);
  assert.ok(side.rows.includes(home.docs + "/one/notes.txt"), JSON.stringify(side.rows));

  const args = await app.call("lkArgs");
  assert.ok(args.ok);
  // WebDriver does not keep the order of keys, so it is read in the page.
  assert.deepEqual(await app.runAsync(`return Object.keys(await lkArgs())`), ["files", "folder", "types"]);
  assert.deepEqual(args.value, { files: [a, b, c], folder: first, types: false });

  // The answer is built anew at each call from what still exists.
  rmSync(b);
  assert.deepEqual((await app.call("lkArgs")).value, { files: [a, c], folder: first, types: false });
});

test("a restart restores the tabs, the active tab and the theme; files on the command line replace them", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const paths = ["a.md", "b.txt", "c.md"].map((n) => home.file(n, n + "\n"));

  let app = await launch(home, { args: paths });
  const before = await app.run(`return document.documentElement.getAttribute("data-theme")`);
  const flipped = before === "dark" ? "light" : "dark";
  await app.press("2", Key.CONTROL);
  await app.run(`document.getElementById("btn-theme").click()`);
  assert.equal(await app.run(`return document.documentElement.getAttribute("data-theme")`), flipped);
  await home.waitState((s) => s.active === 1 && s.tabs.length === 3 && s.theme === flipped);
  await app.quit();

  app = await launch(home);
  try {
    assert.deepEqual(
      (await app.tabs()).map((x) => [x.path, x.active]),
      [
        [paths[0], false],
        [paths[1], true],
        [paths[2], false],
      ],
    );
    assert.equal(await app.run(`return document.documentElement.getAttribute("data-theme")`), flipped);
    const stored = await app.call("lkStateGet");
    assert.equal(stored.value.theme, flipped);
    assert.deepEqual(stored.value.tabs, paths);
    assert.deepEqual((await app.call("lkArgs")).value, { files: [], folder: "", types: false });
  } finally {
    await app.quit();
  }

  // Files named on the command line open alone; the next save forgets the old tabs.
  const d = home.file("d.md", "# Delta\n");
  app = await launch(home, { args: [d] });
  try {
    assert.deepEqual(
      (await app.tabs()).map((x) => [x.path, x.active]),
      [[d, true]],
    );
    await home.waitState((s) => s.tabs.length === 1 && s.tabs[0] === d && s.active === 0);
  } finally {
    await app.quit();
  }
});

test("a stored active index beyond the restored tabs activates the last; tabs that no longer open vanish", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const a = home.file("a.md", "a\n");
  const b = home.file("b.md", "b\n");
  const gone = home.docs + "/gone.md";
  // The page writes its own record; this one is what an earlier run could have left.
  home.file(home.stateFile, JSON.stringify({ tabs: [a, gone, b], active: 7, theme: "dark", extra: { kept: true } }));

  const app = await launch(home);
  assert.deepEqual(
    (await app.tabs()).map((x) => [basename(x.path), x.active]),
    [
      ["a.md", false],
      ["b.md", true],
    ],
  );
  assert.equal(await app.run(`return document.getElementById("toast").classList.contains("hidden")`), true);
  const saved = await home.waitState((s) => s.tabs.length === 2);
  assert.deepEqual(saved.tabs, [a, b]);
  assert.equal(saved.active, 1);
  assert.deepEqual(saved.extra, { kept: true });
});

test("restored tabs not shown yet build their view when first shown, with their content and title", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const a = home.file("a.md", "# First\n\nalpha words\n");
  const b = home.file("b.md", "# Second\n\nbeta words\n");
  const c = home.file("c.txt", "gamma line\n");
  home.file(home.stateFile, JSON.stringify({ tabs: [a, b, c], active: 0 }));

  const app = await launch(home);
  await app.until(`document.body.dataset.ready === "1"`, "ready");
  const built = () =>
    app.run(`return Array.from(document.querySelectorAll("#content .pane")).map((p) => p.childElementCount > 0)`);
  assert.deepEqual(await built(), [true, false, false]);
  assert.deepEqual((await app.tabs()).map((x) => basename(x.path)), ["a.md", "b.md", "c.txt"]);
  await app.press("3", Key.CONTROL);
  await app.until(`/gamma line/.test(document.querySelector(".pane.active .body")?.textContent || "")`, "the third tab's text");
  await app.press("2", Key.CONTROL);
  await app.until(`/beta words/.test(document.querySelector(".pane.active .body")?.textContent || "")`, "the second tab's text");
  assert.deepEqual(await built(), [true, true, true]);
  await app.quit();
});

test("a damaged state.json reads as {}, the welcome screen shows, and a start that changes nothing leaves the file", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const damaged = '{"tabs": ["/etc/hostname"], "active": ';
  home.file(home.stateFile, damaged);

  const app = await launch(home);
  assert.deepEqual((await app.call("lkStateGet")).value, {});
  assert.deepEqual(await app.tabs(), []);
  assert.equal(await app.run(`return document.getElementById("welcome").classList.contains("hidden")`), false);
  assert.equal(await app.waitWindowTitle("Folioquill"), "Folioquill");
  await sleep(1000); // past the page's save delay
  assert.equal(readFileSync(home.stateFile, "utf8"), damaged);
});

test("ending the WebDriver session ends the program", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const app = await launch(home);
  const pid = app.pid;
  const { error, endedByItself } = await app.quit({ bySession: true });
  assert.equal(alive(pid), false);
  assert.equal(endedByItself, true);
  // WebKit closes the window, lists it again while the program takes the
  // page's text, and answers its second close "no such window"; the driver
  // then ends the program itself. Anything else is a fault.
  if (error) assert.equal(error.name, "NoSuchWindowError", "the session did not end cleanly: " + error.name);
});

test("a first start shows the welcome screen with its actions, links and keys", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const app = await launch(home);

  const w = await app.run(`
    const text = (id) => { const e = document.getElementById(id); return e ? e.textContent.replace(/\\s+/g, " ").trim() : null; };
    const welcome = document.getElementById("welcome");
    return {
      shown: !welcome.classList.contains("hidden") && welcome.offsetHeight > 0,
      heading: welcome.querySelector("h1").textContent,
      big: Array.from(welcome.querySelectorAll(".big-actions button.big")).map((b) => [b.id, b.firstChild.textContent, b.querySelector("small").textContent]),
      links: ["w-types", "w-backups", "w-update"].map((id) => [id, document.getElementById(id).tagName, text(id)]),
      version: text("w-version"),
      auto: document.getElementById("w-auto").checked,
      keyRows: welcome.querySelectorAll("table.keys tr").length,
      keys: Array.from(welcome.querySelectorAll("table.keys tr:first-child kbd")).map((k) => k.textContent),
      sideWidth: document.getElementById("side").getBoundingClientRect().width,
      title: document.title,
    };`);
  assert.deepEqual(w, {
    shown: true,
    heading: "Folioquill",
    big: [
      ["w-open", "Open documents", "Ctrl+O"],
      ["w-folder", "Open folder", "Browse and search"],
      ["w-new", "New Markdown", "Ctrl+N"],
    ],
    links: [
      ["w-types", "A", "Choose which file types open with Folioquill"],
      ["w-backups", "A", "Open the backups folder"],
      ["w-update", "A", "Check for updates"],
    ],
    version: "Folioquill 1.5.0",
    auto: true,
    keyRows: 5,
    keys: ["Ctrl", "O", "Ctrl", "F"],
    sideWidth: 300,
    title: "Folioquill",
  });
  assert.deepEqual((await app.call("lkArgs")).value, { files: [], folder: "", types: false });

  // The buttons are wired: the open dialog appears, and cancelling it shows nothing.
  await app.driver.findElement({ id: "w-open" }).click();
  let dialog = "";
  for (let i = 0; i < 80 && !dialog; i++) {
    await sleep(100);
    const r = spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(app.pid), "--name", "^Open documents$"], { encoding: "utf8" });
    dialog = r.stdout.trim().split("\n").filter(Boolean)[0] || "";
  }
  assert.ok(dialog, "no open dialog after Open documents");
  execFileSync("xdotool", ["windowfocus", "--sync", dialog]);
  await sleep(300);
  execFileSync("xdotool", ["key", "Escape"]);
  await sleep(800);
  assert.ok(await app.run(`return document.getElementById("toast").classList.contains("hidden")`));
  assert.equal((await app.tabs()).length, 0);
});

test("page files deleted or changed by hand are written again at the next start", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  let app = await launch(home);
  await app.quit();
  const ui = (name) => home.uiDir + "/" + name;
  const names = ["index.html", "app.js", "editor.js", "style.css", "doc.css", "vendor/highlight.js", "vendor/LICENSE-highlight.js.txt"];
  const first = Object.fromEntries(names.map((n) => [n, readFileSync(ui(n))]));
  rmSync(ui("app.js"));
  rmSync(ui("vendor"), { recursive: true });
  writeFileSync(ui("style.css"), "body { display: none }");
  writeFileSync(ui("mine.txt"), "kept");

  app = await launch(home);
  for (const n of names) assert.ok(readFileSync(ui(n)).equals(first[n]), n + " differs from the first start's");
  assert.equal(readFileSync(ui("mine.txt"), "utf8"), "kept");
  assert.ok(await app.run(`return document.getElementById("app").offsetWidth > 0`));
  assert.ok(existsSync(home.cfgDir + "/backups"));
});

test("the start's answers come with the page; a document opened again, or the page after a crash, reads its file afresh", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const a = home.file("a.md", "# First words\n");
  const b = home.file("b.md", "# Other words\n");
  home.env.FOLIOQUILL_TRACE = "1";
  const app = await launch(home, { args: [b, a] });
  const shown = (words) =>
    app.until(`(document.querySelector(".pane.active") || document.body).textContent.includes(${JSON.stringify(words)})`, "shown: " + words);
  await shown("First words");
  // the start's own questions were answered with the page, not over the bridge
  const asked = [...app.driverLog().matchAll(/call (lk\w+)/g)].map((m) => m[1]);
  assert.ok(asked.length > 0, "the trace lists the calls");
  for (const q of ["lkArgs", "lkStateGet", "lkTypes", "lkInfo"]) assert.ok(!asked.includes(q), q + " was asked: " + asked.join(" "));

  // closed, changed on disk, opened again: the answer sent at the start is not used twice
  await app.run("window.lk.closeActive()");
  await app.until(`document.querySelectorAll("#tabbar .tab").length === 1`, "the tab closed");
  writeFileSync(a, "# Second words\n");
  await app.runAsync("await window.lk.openPaths([arguments[0]])", a);
  await shown("Second words");
  await home.waitState((s) => Array.isArray(s.tabs) && s.tabs.length === 2);

  // the page reloaded after a crash asks afresh too
  writeFileSync(b, "# Other words, changed\n");
  const before = webProcesses(app.pid);
  for (const pid of before) process.kill(pid, "SIGKILL");
  await app.waitWindowTitle("a.md – Folioquill", 30000);
  await app.reattach();
  await app.waitReady();
  await app.press("1", Key.CONTROL);
  await shown("Other words, changed");
});
