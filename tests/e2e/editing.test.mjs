// Editing end to end: typing survives a kill of the program, the conflict
// question in the real question box, reloading a clean tab, a Markdown file
// the parser cannot finish, and links handed to the desktop's handler.
import { describe, it, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, existsSync, rmSync, writeFileSync } from "node:fs";
import { execFileSync, spawn } from "node:child_process";
import { join } from "node:path";
import { Home, launch, sleep, Key, webProcesses, questionBox, answerBox, chooseInDialog, until, typeAtEnd, tabState, changeOnDisk, recordingHandler, EDITOR } from "./harness.mjs";



describe("editing", () => {
  let home;
  let app;
  // Each case on a home of its own: a case that fails leaves nothing running for the next.
  beforeEach(() => {
    home = new Home();
  });
  afterEach(() => home.cleanup());

  it("keeps every typed character through a kill of the program, dirty and unsaved", async () => {
    const doc = home.file("kill.md", "# Start\n");
    app = await launch(home, { args: [doc] });
    await app.press("e", Key.CONTROL);
    await typeAtEnd(app, "\nhello wörld 123");
    await until(() => app.run(`return document.querySelector(".pane.active .preview article").textContent.includes("hello wörld 123")`), 5000, "the preview");
    assert.deepEqual(await tabState(app), { name: "kill.md", dirty: true });
    await sleep(3000);
    process.kill(app.pid, "SIGKILL");
    await app.quit();
    assert.equal(readFileSync(doc, "utf8"), "# Start\n");
    app = await launch(home);
    await until(async () => (await tabState(app))?.dirty, 8000, "the recovered tab");
    const text = await app.run(`return document.querySelector(".pane.active .body").textContent`);
    assert.match(text, /hello wörld 123/);
    assert.equal(readFileSync(doc, "utf8"), "# Start\n");
    const toastText = await app.run(`return document.getElementById("toast").textContent`);
    assert.equal(toastText, "Recovered unsaved changes of kill.md");
    await app.quit();
  });

  it("keeps every typed character through a kill of the web process", async () => {
    const doc = home.file("web.md", "# Start\n");
    app = await launch(home, { args: [doc] });
    await app.press("e", Key.CONTROL);
    await typeAtEnd(app, "\ntyped before the crash");
    await home.waitState((s) => Array.isArray(s.tabs) && s.tabs.length === 1);
    await sleep(3000);
    const before = webProcesses(app.pid);
    assert.ok(before.length > 0, "no web process found");
    for (const pid of before) process.kill(pid, "SIGKILL");
    assert.equal(await app.waitWindowTitle("web.md – Folioquill", 30000), "web.md – Folioquill");
    await app.reattach();
    await app.waitReady();
    await until(async () => (await tabState(app))?.dirty, 8000, "the recovered tab");
    assert.match(await app.run(`return document.querySelector(".pane.active .body").textContent`), /typed before the crash/);
    assert.equal(readFileSync(doc, "utf8"), "# Start\n");
    await app.quit();
  });

  it("asks before overwriting a file changed on disk: Esc keeps it dirty, Enter overwrites with a backup", async () => {
    const doc = home.file("conflict.md", "# One\n");
    app = await launch(home, { args: [doc] });
    await app.press("e", Key.CONTROL);
    await typeAtEnd(app, "mine");
    changeOnDisk(doc, "# Theirs\n");
    await app.press("s", Key.CONTROL);
    await answerBox(app, "Escape");
    await sleep(500);
    assert.deepEqual(await tabState(app), { name: "conflict.md", dirty: true });
    assert.equal(readFileSync(doc, "utf8"), "# Theirs\n");
    await app.press("s", Key.CONTROL);
    await answerBox(app, "Return");
    await until(async () => !(await tabState(app)).dirty, 5000, "the save");
    assert.equal(readFileSync(doc, "utf8"), "# One\nmine");
    const backups = readdirSync(join(home.cfgDir, "backups"));
    assert.ok(backups.some((b) => b.endsWith("conflict.md")), backups.join(","));
    await app.quit();
  });

  it("shows the changed bar to a dirty tab; Keep my version hides it for good and the save still asks", async () => {
    const doc = home.file("keep.md", "# Keep\n");
    app = await launch(home, { args: [doc] });
    await app.press("e", Key.CONTROL);
    await typeAtEnd(app, "mine");
    changeOnDisk(doc, "# Theirs\n");
    await until(() => app.run(`return !!document.querySelector(".pane.active .changed")`), 5000, "the changed bar");
    const bar = await app.run(`const b = document.querySelector(".pane.active .changed");
      return [b.firstChild.textContent, Array.from(b.querySelectorAll("button")).map((x) => x.textContent)]`);
    assert.deepEqual(bar, [
      "This file changed on disk while you were editing it. ",
      ["Reload and lose my edits", "Keep my version"],
    ]);
    await app.run(`document.querySelectorAll(".pane.active .changed button")[1].click()`);
    await sleep(4500);
    assert.equal(await app.run(`return !!document.querySelector(".pane.active .changed")`), false);
    assert.equal((await tabState(app)).dirty, true);
    await app.press("s", Key.CONTROL);
    await answerBox(app, "Escape");
    await sleep(400);
    assert.equal(readFileSync(doc, "utf8"), "# Theirs\n");
    assert.equal((await tabState(app)).dirty, true);
    await app.quit();
  });

  it("reloads a clean tab changed on disk within about two seconds, keeping its scroll", async () => {
    const lines = Array.from({ length: 400 }, (_, i) => "line " + i).join("\n\n");
    const doc = home.file("watch.md", "# Watch\n\n" + lines + "\n");
    app = await launch(home, { args: [doc] });
    await app.run(`document.querySelector(".pane.active .body").scrollTop = 1500`);
    await sleep(300);
    changeOnDisk(doc, "# Watched again\n\n" + lines + "\n");
    const started = Date.now();
    // the poll runs every 2 s; the rest of the allowance is for a loaded machine
    await until(() => app.run(`return document.querySelector(".pane.active h1").textContent === "Watched again"`), 8000, "the reload");
    assert.ok(Date.now() - started < 7000);
    await sleep(300);
    const top = await app.run(`return document.querySelector(".pane.active .body").scrollTop`);
    assert.ok(Math.abs(top - 1500) < 5, "scroll " + top);
    assert.equal(await app.run(`return document.getElementById("toast").textContent`), "watch.md changed on disk, reloaded");
    await app.quit();
  });

  it("shows a Markdown file the parser cannot finish as plain text with the notice, the window answering", async () => {
    const md = "|" + "a|".repeat(2000) + "\n|" + "-|".repeat(2000) + "\n" + "x\n".repeat(2000);
    const doc = home.file("slow.md", md);
    const ok = home.file("ok.md", "# Fine\n");
    app = await launch(home, { args: [ok] });
    const started = Date.now();
    await app.run(`window.lk.openPaths([arguments[0]])`, doc);
    // while the helper works on it, the window answers at once
    await sleep(300);
    const asked = Date.now();
    assert.equal(await app.run(`return 1 + 1`), 2);
    assert.ok(Date.now() - asked < 1000, "the window did not answer during the render");
    await until(() => app.run(`return !!document.querySelector(".pane.active .notice")`), 8000, "the notice");
    const took = Date.now() - started;
    const notice = await app.run(`return document.querySelector(".pane.active .notice").textContent`);
    assert.equal(notice.trim(), "This document is too complex to show formatted; it is shown as plain text.");
    assert.ok(took < 6000, "took " + took);
    assert.match(await app.run(`return document.querySelector(".pane.active pre.plain").textContent`), /^\|a\|a\|/);
    const r = await app.call("lkRender", "*still fine*", ok);
    assert.deepEqual(r, { ok: true, value: "<p><em>still fine</em></p>\n" });
    await app.quit();
  });

  it("hands a web link to the desktop's handler trimmed with its letter case, and refuses programs", async () => {
    const record = recordingHandler(home, ["x-scheme-handler/https"]);
    // the folder opened: a program in it is refused as a program, not as a stranger
    app = await launch(home, { args: [home.docs] });
    const r = await app.call("lkOpenExternal", "  HTTPS://Example.COM/Path?Q=1  ");
    assert.deepEqual(r, { ok: true, value: true });
    await until(() => existsSync(record), 5000, "the handler's record");
    await sleep(200);
    assert.equal(readFileSync(record, "utf8"), "HTTPS://Example.COM/Path?Q=1\n");
    const tool = home.file("tool.txt", "echo no");
    execFileSync("chmod", ["+x", tool]);
    assert.deepEqual(await app.call("lkOpenExternal", tool), {
      ok: false,
      type: "string",
      hasMessage: false,
      error: "refusing to open a program: " + tool,
    });
    const esc = app.call("lkConfirm", "Sure?", "Yes", "No");
    await answerBox(app, "Escape");
    assert.deepEqual(await esc, { ok: true, value: false });
    await app.quit();
  });

  it("opens through Ctrl+O, cancels quietly, saves as a new name and creates notes.md with Ctrl+N", async () => {
    const a = home.file("a.md", "# A\n");
    const b = home.file("b.md", "# B\n");
    app = await launch(home, { args: [a] });
    await app.press("o", Key.CONTROL);
    await chooseInDialog(app, "^Open documents$", null);
    await sleep(800);
    assert.equal((await app.tabs()).length, 1);
    assert.ok(await app.run(`return document.getElementById("toast").classList.contains("hidden") || !document.getElementById("toast").classList.contains("err")`));
    await app.press("o", Key.CONTROL);
    await chooseInDialog(app, "^Open documents$", b);
    await until(async () => (await app.activeName()) === "b.md", 6000, "b.md open");

    await app.press("e", Key.CONTROL);
    await typeAtEnd(app, "more");
    await app.press("s", Key.CONTROL, Key.SHIFT);
    const copy = join(home.docs, "copy.md");
    await chooseInDialog(app, "^Save as$", copy, { location: false });
    await until(async () => (await app.activeName()) === "copy.md", 6000, "the saved copy");
    assert.equal(readFileSync(copy, "utf8"), "# B\nmore");
    assert.equal(readFileSync(b, "utf8"), "# B\n");
    assert.equal((await tabState(app)).dirty, false);

    await app.press("n", Key.CONTROL);
    await chooseInDialog(app, "^Save as$", join(home.docs, "notes"), { location: false });
    await until(async () => (await app.activeName()) === "notes.md", 6000, "notes.md");
    assert.equal(readFileSync(join(home.docs, "notes.md"), "utf8"), "# notes\n\n");
    assert.ok(await app.run(`return window.lk.editor.value() !== null`));
    await app.quit();
  });

  it("takes typing before the editor's script is in, and hands the text, the caret and the focus over to it", async () => {
    const doc = home.file("early.md", "# Early\n");
    app = await launch(home, { args: [doc] });
    // The page reads editor.js when the first editor opens: the case holds
    // that script's element back until it lets it go.
    assert.equal(await app.run("return !!window.lkCodeMirror"), false, "a window that only shows holds no editor");
    await app.run(`const append = (window.lkHeadAppend = document.head.append.bind(document.head));
      document.head.append = (...nodes) => {
        const held = nodes.filter((n) => n.tagName === "SCRIPT" && /editor\\.js$/.test(n.src));
        window.lkHeldScripts = (window.lkHeldScripts || []).concat(held);
        return append(...nodes.filter((n) => !held.includes(n)));
      };`);
    await app.press("e", Key.CONTROL);
    await until(() => app.run(`return !!document.querySelector(".pane.active .editor textarea.standin")`), 5000, "the stand-in");
    await app.run(`const ed = window.lk.editor; ed.select(ed.value().length);`);
    await (await app.driver.findElement({ css: ".pane.active .editor textarea.standin" })).sendKeys("typed early");
    await until(async () => (await tabState(app))?.dirty, 5000, "the tab marked unsaved");

    assert.equal(await app.run("return (window.lkHeldScripts || []).length"), 1, "the editor's script is held");
    await app.run("window.lkHeadAppend(...window.lkHeldScripts)");
    await until(() => app.run(`return !!document.querySelector("${EDITOR}")`), 10000, "CodeMirror");
    const state = await app.run(`const ed = window.lk.editor;
      return { text: ed.value(), sel: ed.selection(), focused: ed.focused(),
               standIns: document.querySelectorAll(".editor textarea.standin").length };`);
    assert.deepEqual(state, { text: "# Early\ntyped early", sel: [19, 19], focused: true, standIns: 0 });
    await typeAtEnd(app, " and late");
    assert.deepEqual(await tabState(app), { name: "early.md", dirty: true });
    await app.press("s", Key.CONTROL);
    await until(() => readFileSync(doc, "utf8") === "# Early\ntyped early and late", 5000, "saved");
    assert.deepEqual(await tabState(app), { name: "early.md", dirty: false });
    await app.quit();
  });
});
