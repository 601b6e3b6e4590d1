// More of editing end to end: several files from one open dialog, the folder
// dialog, the unsaved count guarding the window's close, Shift+Tab in the
// editor, F5 on a tab with unsaved edits, and "Show in folder" through the
// desktop's file manager on the session bus or, without one, its folder.
import { describe, it, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync, existsSync } from "node:fs";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { join } from "node:path";
import { Home, launch, sleep, alive, Key, questionBox, answerBox, chooseInDialog, until, EDITOR, typeAtEnd, tabState, changeOnDisk, recordingHandler } from "./harness.mjs";


const editorValue = (app) => app.run(`return window.lk.editor.value()`);


const dialogShown = (title) =>
  spawnSync("xdotool", ["search", "--onlyvisible", "--name", title], { encoding: "utf8" }).stdout.trim() !== "";

// A file manager on the home's session bus that records what it is asked to show.
const FILE_MANAGER = `
import sys, dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
record = sys.argv[1]
class FileManager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup):
        with open(record, "w") as f:
            f.write("\\n".join(uris))
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.FileManager1", bus)
FileManager(bus, "/org/freedesktop/FileManager1")
print("ready", flush=True)
GLib.MainLoop().run()
`;

async function startFileManager(home) {
  await home.startBus();
  const script = join(home.root, "filemanager.py");
  const record = join(home.root, "shown.txt");
  writeFileSync(script, FILE_MANAGER);
  const proc = spawn("/usr/bin/python3", [script, record], { env: home.env, stdio: ["ignore", "pipe", "inherit"] });
  await new Promise((resolve, reject) => {
    proc.stdout.once("data", resolve);
    proc.once("exit", (code) => reject(new Error("the file manager ended with " + code)));
  });
  return { proc, record };
}

describe("editing, more", () => {
  let home;
  let app;
  beforeEach(() => {
    home = new Home();
  });
  afterEach(() => home.cleanup());

  // Keys typed into a chooser go to the window that has the X focus; without
  // a window manager that is whichever window was last focused by hand. The
  // program's own search by name can answer a window other than the one
  // shown, so the visible window of that name is focused.
  async function intoFolder(title, folder) {
    const id = await questionBox(app, 8000, title);
    execFileSync("xdotool", ["windowfocus", "--sync", id]);
    await sleep(500);
    execFileSync("xdotool", ["key", "ctrl+l"]);
    await sleep(400);
    execFileSync("xdotool", ["type", "--delay", "20", folder + "/"]);
    await sleep(800);
    execFileSync("xdotool", ["key", "Return"]);
    await sleep(1500);
    const shown = spawnSync("xdotool", ["search", "--onlyvisible", "--name", title], { encoding: "utf8" }).stdout.trim().split("\n");
    const dialog = shown[shown.length - 1];
    assert.ok(dialog, "the dialog is shown");
    return dialog;
  }

  it("opens three files chosen at once in the open dialog, each in a tab", async () => {
    const folder = home.folder("three");
    const names = ["alpha.md", "beta.txt", "gamma.md"];
    for (const n of names) writeFileSync(join(folder, n), `# ${n}\n`);
    app = await launch(home);
    await app.press("o", Key.CONTROL);
    const dialog = await intoFolder("^Open documents$", folder);
    // a click on the second row of the file list gives the list the focus,
    // then every file of it is chosen
    execFileSync("xdotool", ["mousemove", "--window", dialog, "219", "106"]);
    await sleep(200);
    execFileSync("xdotool", ["click", "1"]);
    await sleep(400);
    execFileSync("xdotool", ["windowfocus", "--sync", dialog]);
    await sleep(300);
    execFileSync("xdotool", ["key", "ctrl+a"]);
    await sleep(500);
    execFileSync("xdotool", ["key", "Return"]);
    await until(async () => (await app.tabs()).length === 3, 8000, "three tabs");
    assert.deepEqual(
      (await app.tabs()).map((t) => t.path).sort(),
      names.map((n) => join(folder, n)),
    );
    assert.equal(dialogShown("^Open documents$"), false);
    await app.quit();
  });

  it("shows the folder chosen in the folder dialog in the sidebar", async () => {
    const folder = home.folder("picked");
    home.file("picked/inside.md", "# inside\n");
    app = await launch(home);
    await app.run(`document.getElementById("w-folder").click()`);
    // The folder chooser opens on Recent, where a typed path leaves Open
    // greyed; a click on a place of its side list (the documents folder)
    // leaves Recent, and then the typed path is chosen as it stands.
    await questionBox(app, 8000, "^Open folder$");
    const shown = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Open folder$"], { encoding: "utf8" }).stdout.trim().split("\n");
    execFileSync("xdotool", ["mousemove", "--window", shown[shown.length - 1], "53", "136"]);
    await sleep(200);
    execFileSync("xdotool", ["click", "1"]);
    await sleep(800);
    await chooseInDialog(app, "^Open folder$", folder + "/");
    await until(
      () => app.run(`return Array.from(document.querySelectorAll("#tree .row")).map((r) => r.dataset.path)`).then(
        (rows) => rows.includes(join(folder, "inside.md")) && rows,
      ),
      8000,
      "the folder's rows",
    );
    assert.equal((await home.waitState((s) => s.folder === folder)).folder, folder);
    await app.quit();
  });

  it("asks before closing while the page counts unsaved tabs, and closes at once after the save", async () => {
    const doc = home.file("count.md", "# Count\n");
    app = await launch(home, { args: [doc] });
    await app.press("e", Key.CONTROL);
    await typeAtEnd(app, "x");
    await until(async () => (await tabState(app))?.dirty, 3000, "the unsaved mark");
    // the close guard reads the count the page sent; nothing here calls lkSetDirty
    await app.run("setTimeout(() => window.close(), 50)");
    await answerBox(app, "Escape");
    await sleep(500);
    assert.ok(alive(app.pid), "the window closed with an unsaved tab");
    assert.deepEqual(await tabState(app), { name: "count.md", dirty: true });
    await app.press("s", Key.CONTROL);
    await until(async () => !(await tabState(app)).dirty, 5000, "the save");
    assert.equal(readFileSync(doc, "utf8"), "# Count\nx");
    const pid = app.pid;
    await app.run("setTimeout(() => window.close(), 50)");
    await until(() => !alive(pid), 8000, "the program's end");
    await app.quit();
  });

  it("inserts two spaces for Tab and for Shift+Tab, keeping the focus in the editor", async () => {
    const doc = home.file("tabs.md", "ab\n");
    app = await launch(home, { args: [doc] });
    await app.press("e", Key.CONTROL);
    await app.until(`!!document.querySelector(${JSON.stringify(EDITOR)})`, "the editor");
    const ta = await app.driver.findElement({ css: EDITOR });
    await ta.sendKeys(Key.HOME);
    await app.run(`window.lk.editor.select(1)`);
    const cases = [
      { keys: [Key.TAB], value: "a  b\n", caret: 3 },
      { keys: [Key.SHIFT, Key.TAB], value: "a    b\n", caret: 5 },
    ];
    for (const c of cases) {
      if (c.keys.length === 1) await app.press(c.keys[0]);
      else await app.press(c.keys[1], c.keys[0]);
      await sleep(200);
      assert.equal(await editorValue(app), c.value, JSON.stringify(c.keys));
      const [caret, focused] = await app.run(`return [window.lk.editor.selection()[0], window.lk.editor.focused()]`);
      assert.equal(caret, c.caret);
      assert.equal(focused, true);
    }
    // a selection is replaced
    await app.run(`window.lk.editor.select(0, 3)`);
    await app.press(Key.TAB, Key.SHIFT);
    await sleep(200);
    assert.equal(await editorValue(app), "    b\n");
    assert.deepEqual(await tabState(app), { name: "tabs.md", dirty: true });
    await app.quit();
  });

  it("keeps the browser's own context menu (cut, copy, paste) in the editor and nowhere else without a selection", async () => {
    const doc = home.file("menu.md", "# Menu\n\nsome text\n");
    app = await launch(home, { args: [doc] });
    await app.until(`!!document.querySelector(".pane.active .doc h1")`, "the document");
    // the page cancels the menu it does not want; whether it did is the event's defaultPrevented
    const menuCancelled = (selector) =>
      app.run(`const e = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
        window.getSelection().removeAllRanges();
        document.querySelector(arguments[0]).dispatchEvent(e);
        return e.defaultPrevented`, selector);
    assert.equal(await menuCancelled(".pane.active .doc h1"), true, "the rendered document");
    await app.press("e", Key.CONTROL);
    await app.until(`!!document.querySelector(".pane.active .cm-content .cm-line")`, "the editor");
    assert.equal(await menuCancelled(".pane.active .cm-content .cm-line"), false, "a line of the editor");
    await app.quit();
  });

  it("F5 on a tab with unsaved edits keeps them and takes the disk's time, so the next save asks nothing", async () => {
    const doc = home.file("f5.md", "# Mine\n");
    app = await launch(home, { args: [doc] });
    await app.press("e", Key.CONTROL);
    await typeAtEnd(app, "edited");
    changeOnDisk(doc, "# Theirs\n");
    await app.press(Key.F5);
    await sleep(1500);
    assert.equal(await editorValue(app), "# Mine\nedited");
    assert.deepEqual(await tabState(app), { name: "f5.md", dirty: true });
    // the poll sees the disk's time as the tab's own: no changed bar
    await sleep(2500);
    assert.equal(await app.run(`return !!document.querySelector(".pane.active .changed")`), false);
    await app.press("s", Key.CONTROL);
    await until(async () => !(await tabState(app)).dirty, 5000, "the save without a question");
    assert.equal(readFileSync(doc, "utf8"), "# Mine\nedited");
    await app.quit();
  });

  it("writes back each file's own line breaks and byte-order mark after a one-character edit, twice", async () => {
    const BOM = "\uFEFF";
    const cases = [
      // file, content, the line that gets "!" at its end, the file after that save, after a line added at the end
      ["crlf.txt", "one\r\ntwo\r\nthree\r\n", 1, "one\r\ntwo!\r\nthree\r\n", "one\r\ntwo!\r\nthree\r\nadded\r\n"],
      ["crlf-bom.txt", BOM + "one\r\ntwo\r\n", 1, BOM + "one\r\ntwo!\r\n", BOM + "one\r\ntwo!\r\nadded\r\n"],
      ["crlf.md", "# One\r\n\r\ntwo\r\n", 2, "# One\r\n\r\ntwo!\r\n", "# One\r\n\r\ntwo!\r\nadded\r\n"],
      ["crlf-bom.md", BOM + "# One\r\ntwo\r\nend", 1, BOM + "# One\r\ntwo!\r\nend", BOM + "# One\r\ntwo!\r\nend\r\nadded"],
      ["lf.md", "# One\ntwo\n", 1, "# One\ntwo!\n", "# One\ntwo!\nadded\n"],
      ["mixed.txt", "a\nb\r\nc\r\nd\n\r\n", 1, "a\nb!\r\nc\r\nd\n\r\n", "a\nb!\r\nc\r\nd\n\r\nadded\r\n"],
    ];
    const paths = cases.map(([name, content]) => home.file(name, content));
    app = await launch(home, { args: paths });
    const bytes = (path) => JSON.stringify(readFileSync(path, "utf8"));
    for (const [i, [name, , line, once, twice]] of cases.entries()) {
      await app.run(`document.querySelector("#tabbar .tab[title$='/${name}']").click()`);
      await app.press("e", Key.CONTROL);
      await app.until(`window.lk.editor.value() !== null && !!document.querySelector(${JSON.stringify(EDITOR)})`, "the editor");
      await app.run(`const ed = window.lk.editor; ed.select(ed.value().split("\\n").slice(0, arguments[0] + 1).join("\\n").length);`, line);
      await (await app.driver.findElement({ css: EDITOR })).sendKeys("!");
      await app.press("s", Key.CONTROL);
      await until(async () => !(await tabState(app)).dirty, 5000, "the save of " + name);
      assert.equal(bytes(paths[i]), JSON.stringify(once), name);
      // the second save takes the breaks from the file as the first one wrote it
      const endsInBreak = await app.run(`return window.lk.editor.value().endsWith("\\n")`);
      await typeAtEnd(app, ...(endsInBreak ? ["added", Key.ENTER] : [Key.ENTER, "added"]));
      await app.press("s", Key.CONTROL);
      await until(async () => !(await tabState(app)).dirty, 5000, "the second save of " + name);
      assert.equal(bytes(paths[i]), JSON.stringify(twice), name);
      await app.press("e", Key.CONTROL);
    }
    await app.quit();
  });

  it("answers many large renders in a row, the program staying up", async () => {
    // Large answers once corrupted the host's heap after about ten calls.
    app = await launch(home);
    const r = await app.runAsync(`
      const text = "# Big\\n\\n" + "Some *emphasised* words and a [link](https://example.org).\\n\\n".repeat(2000);
      // a loaded machine may pass the helper's deadline: that answer counts too
      let answered = 0;
      for (let i = 0; i < 40; i++) {
        try {
          if ((await lkRender(text + i, "/tmp/big.md")).length > text.length) answered++;
        } catch (e) {
          if (String(e).startsWith("this document is too complex")) answered++;
        }
      }
      return answered;`);
    assert.equal(r, 40);
    assert.ok(alive(app.pid));
    assert.equal((await app.call("lkInfo")).ok, true);
    await app.quit();
  });

  it("shows a document in the file manager on the session bus, selected", async () => {
    const doc = home.file("sub dir/shown.md", "# shown\n");
    const fm = await startFileManager(home);
    try {
      app = await launch(home, { args: [doc] });
      assert.deepEqual(await app.call("lkReveal", doc), { ok: true, value: true });
      await until(() => existsSync(fm.record), 5000, "the file manager's record");
      assert.equal(readFileSync(fm.record, "utf8"), "file://" + encodeURI(doc));
      await app.quit();
    } finally {
      fm.proc.kill();
    }
  });

  it("without a file manager on the bus opens the document's folder with the desktop's handler", async () => {
    const doc = home.file("plain/shown.md", "# shown\n");
    const record = recordingHandler(home, ["inode/directory"], "%f");
    app = await launch(home, { args: [doc] });
    // the toolbar's button, as a user reaches it
    await app.run(`document.getElementById("btn-reveal").click()`);
    await until(() => existsSync(record), 8000, "the handler's record");
    await sleep(200);
    assert.equal(readFileSync(record, "utf8"), join(home.docs, "plain") + "\n");
    await app.quit();
  });
});
