// The File types panel against the real host: what it shows at first use and
// after applying, the messages, what the desktop then lists, Escape, and a
// start with the types switch.
import { describe, it, before, after, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Home, launch, Key, sleep, runPlain } from "./harness.mjs";

const TITLE = "File types – Folioquill";

// The panel as the user sees it.
function panel(app) {
  return app.run(`
    const types = document.getElementById("types");
    return {
      open: !types.classList.contains("hidden"),
      ticked: Array.from(types.querySelectorAll(".topt input:checked")).map((b) => b.value),
      boxes: types.querySelectorAll(".topt input").length,
      status: (document.getElementById("t-status") || {}).textContent,
      heads: Array.from(types.querySelectorAll(".thead")).map((h) => {
        const b = h.querySelector("input");
        return [h.querySelector("b").textContent, b.checked ? "on" : b.indeterminate ? "mixed" : "off", h.querySelector(".tcount").textContent];
      }),
      title: document.title,
    };`);
}

async function openPanel(app) {
  // the gear toggles, so an open panel is closed first
  await app.run(`const close = document.getElementById("t-close");
    if (close && !document.getElementById("types").classList.contains("hidden")) close.click();
    document.getElementById("btn-types").click();`);
  await app.driver.wait(async () => (await panel(app)).open, 5000, "the panel did not open");
  return panel(app);
}

// Ticks exactly the given extensions, as a user clicks.
async function tickOnly(app, exts) {
  await app.run(`document.getElementById("t-none").click()`);
  for (const ext of exts) {
    const box = await app.driver.findElement({ css: `#types .topt input[value="${ext}"]` });
    await app.driver.executeScript("arguments[0].scrollIntoView({block: 'center'})", box);
    await box.click();
  }
}

// Applies and answers the message toast once Apply is enabled again.
async function apply(app) {
  await app.run(`const t = document.getElementById("toast"); t.textContent = ""; t.classList.add("hidden");`);
  await app.run(`document.getElementById("t-apply").click()`);
  await app.driver.wait(
    () => app.run(`return document.getElementById("toast").textContent !== "" && !document.getElementById("t-apply").disabled`),
    10000,
    "no answer to Apply",
  );
  return app.run(`const t = document.getElementById("toast"); return [t.textContent, t.classList.contains("err")]`);
}

// The applications that gio lists for a type, on this home's desktop alone.
function gioApps(home, type) {
  const sys = join(home.root, "sysdata");
  mkdirSync(sys, { recursive: true });
  const out = execFileSync("gio", ["mime", type], {
    env: { ...home.env, XDG_DATA_DIRS: sys },
    encoding: "utf8",
  });
  const registered = out.split("Registered applications:")[1] || "";
  return registered
    .split("\n")
    .slice(1)
    .filter((l) => l.startsWith("\t"))
    .map((l) => l.trim());
}

describe("file types panel", () => {
  let home;
  let app;
  let doc;

  before(async () => {
    home = new Home();
    doc = home.file("notes.md", "# Notes\n");
    app = await launch(home, { args: [doc] });
  });
  after(() => home && home.cleanup());

  it("first use ticks every box, with full heads and the window titled for the panel", async () => {
    const p = await openPanel(app);
    assert.equal(p.boxes, 93);
    assert.equal(p.ticked.length, 93);
    assert.equal(p.status, "93 of 93 file types selected");
    assert.deepEqual(
      p.heads.map(([name, state]) => [name, state]),
      ["Documents", "Text and data", "Code", "Images", "Fonts", "Audio", "Video"].map((n) => [n, "on"]),
    );
    assert.equal(p.heads[0][2], "9 of 9");
    assert.equal(p.title, TITLE);
    assert.equal(await app.waitWindowTitle(TITLE), TITLE);
    const texts = await app.run(`return ["t-all", "t-none", "t-apply", "t-defaults", "t-close"].map((id) => {
      const b = document.getElementById(id); return [b.textContent, b.title]; })`);
    assert.deepEqual(texts, [
      ["Select all", ""],
      ["Select none", ""],
      ["Apply", ""],
      ["Default apps…", "Your desktop's settings for default applications"],
      ["Close", "Esc"],
    ]);
    // heading, lead, tools, list and actions share one centred column
    const column = await app.run(`const t = document.getElementById("types");
      return { width: t.clientWidth, rows: Array.from(t.children).map((c) => {
        const r = c.getBoundingClientRect(); return [c.tagName + "." + c.className, Math.round(r.left), Math.round(r.right)]; }) };`);
    assert.ok(column.width > 1000, "the panel is wider than its column: " + column.width);
    const [, left, right] = column.rows.find(([name]) => name === "DIV.tlist");
    assert.equal(right - left, 900);
    assert.deepEqual(column.rows.map(([name, l, r]) => [name, l, r]), column.rows.map(([name]) => [name, left, right]));
  });

  it("applying three types lists exactly those; reopening shows them and mixed heads", async () => {
    await openPanel(app);
    await tickOnly(app, [".md", ".txt", ".png"]);
    assert.equal((await panel(app)).status, "3 of 93 file types selected");
    assert.deepEqual(await apply(app), ['Folioquill is now listed under "Open with" for 3 file types.', false]);

    const entry = readFileSync(join(home.dataHome, "applications", "org.example.Folioquill.desktop"), "utf8");
    assert.match(entry, /^MimeType=text\/markdown;text\/plain;image\/png;$/m);
    assert.ok(gioApps(home, "text/markdown").includes("org.example.Folioquill.desktop"));
    assert.ok(!gioApps(home, "application/pdf").includes("org.example.Folioquill.desktop"));
    // other programs' defaults may be pinned there; Folioquill is never made one
    const defaults = join(home.configHome, "mimeapps.list");
    assert.ok(!existsSync(defaults) || !readFileSync(defaults, "utf8").includes("Folioquill"), "no default is ever set");

    await app.run(`document.getElementById("t-close").click()`);
    assert.equal((await panel(app)).open, false);
    const p = await openPanel(app);
    assert.deepEqual(p.ticked, [".md", ".txt", ".png"]);
    assert.deepEqual(p.heads.slice(0, 4), [
      ["Documents", "mixed", "1 of 9"],
      ["Text and data", "mixed", "1 of 19"],
      ["Code", "off", "0 of 36"],
      ["Images", "mixed", "1 of 11"],
    ]);
  });

  it("one type answers in the singular; a group head ticks its whole group", async () => {
    await openPanel(app);
    await tickOnly(app, [".pdf"]);
    assert.deepEqual(await apply(app), ['Folioquill is now listed under "Open with" for 1 file type.', false]);
    await app.run(`document.querySelectorAll("#types .thead")[4].click()`); // Fonts
    const p = await panel(app);
    assert.deepEqual(p.ticked, [".pdf", ".ttf", ".otf", ".woff", ".woff2"]);
    assert.deepEqual(p.heads[4], ["Fonts", "on", "4 of 4"]);
  });

  it("applying none says so, and reopening ticks every box again", async () => {
    await openPanel(app);
    await app.run(`document.getElementById("t-none").click()`);
    assert.equal((await panel(app)).status, "0 of 93 file types selected");
    assert.deepEqual(await apply(app), ['Folioquill is no longer listed under "Open with" for any file type.', false]);
    assert.ok(!existsSync(join(home.dataHome, "applications", "org.example.Folioquill.desktop")));
    assert.ok(!gioApps(home, "text/markdown").includes("org.example.Folioquill.desktop"));
    await app.run(`document.getElementById("t-close").click()`);
    const p = await openPanel(app);
    assert.equal(p.ticked.length, 93);
  });

  it("a failed Apply shows the designed error and keeps the boxes", async () => {
    await openPanel(app);
    await tickOnly(app, [".md"]);
    const apps = join(home.dataHome, "applications");
    execFileSync("chattr", ["+i", apps]);
    let answer;
    try {
      answer = await apply(app);
    } finally {
      execFileSync("chattr", ["-i", apps]);
    }
    assert.equal(answer[1], true);
    assert.match(answer[0], /^Could not change the file types: .*applications.*Operation not permitted$/);
    assert.deepEqual((await panel(app)).ticked, [".md"]);
  });

  it("Esc closes the panel and gives the title back to the active tab", async () => {
    await openPanel(app);
    await app.press(Key.ESCAPE);
    assert.equal((await panel(app)).open, false);
    assert.equal(await app.run(`return document.title`), "notes.md – Folioquill");
    assert.equal(await app.waitWindowTitle("notes.md – Folioquill"), "notes.md – Folioquill");
  });

  it("Esc with the panel and the find bar open closes only the panel", async () => {
    await app.press("f", Key.CONTROL);
    await openPanel(app);
    await app.press(Key.ESCAPE);
    assert.equal((await panel(app)).open, false);
    assert.equal(await app.run(`return !document.querySelector(".pane.active .findbar").classList.contains("hidden")`), true);
  });
});

test("started with -associate, the panel opens once the tabs are restored", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const a = home.file("a.md", "# A\n");
  const b = home.file("b.txt", "b\n");
  const app = await launch(home, { args: [a, b] });
  await home.waitState((s) => Array.isArray(s.tabs) && s.tabs.length === 2);
  await app.quit();

  const again = await launch(home, { args: ["-associate"] });
  assert.deepEqual((await again.tabs()).map((x) => x.path), [a, b]);
  const p = await panel(again);
  assert.equal(p.open, true);
  assert.equal(p.boxes, 93);
  assert.equal(p.title, TITLE);
  assert.equal(await again.waitWindowTitle(TITLE), TITLE);
  await sleep(300); // nothing activated afterwards closes it
  assert.equal((await panel(again)).open, true);
});

test("a later start with the types switch opens the panel in the running window", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const app = await launch(home, { args: [home.file("a.md", "# A\n")] });
  assert.equal((await panel(app)).open, false);
  const r = runPlain(home, ["filetypes"]);
  assert.equal(r.status, 0, r.stderr);
  await app.driver.wait(async () => (await panel(app)).open, 10000, "the forwarded request did not open the panel");
});

test("Default apps… starts the desktop's default-apps settings", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const bin = join(home.root, "bin");
  const record = join(home.root, "settings.txt");
  mkdirSync(bin);
  writeFileSync(join(bin, "gnome-control-center"), `#!/bin/sh\necho "$@" > '${record}'\n`, { mode: 0o755 });
  home.env.PATH = bin + ":" + home.env.PATH;
  home.env.XDG_CURRENT_DESKTOP = "GNOME";
  const app = await launch(home);
  await openPanel(app);
  await app.run(`document.getElementById("t-defaults").click()`);
  const end = Date.now() + 10000;
  while (!existsSync(record) && Date.now() < end) await sleep(50);
  assert.equal(readFileSync(record, "utf8"), "default-apps\n");
});

test("Apply is disabled while it runs, so one request goes at a time", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  // a slow desktop: its cache tool takes a second
  const bin = join(home.root, "bin");
  mkdirSync(bin);
  writeFileSync(join(bin, "update-desktop-database"), "#!/bin/sh\nsleep 1\n", { mode: 0o755 });
  home.env.PATH = bin + ":" + home.env.PATH;
  const app = await launch(home);
  await openPanel(app);
  await tickOnly(app, [".md", ".txt"]);
  // The host call holds the window's thread, so the page looks within one script.
  const seen = await app.run(`const apply = document.getElementById("t-apply");
    apply.click();
    const during = apply.disabled;
    document.querySelector('#types .topt input[value=".pdf"]').click();
    apply.click();
    return during;`);
  assert.equal(seen, true);
  await app.driver.wait(() => app.run(`return !document.getElementById("t-apply").disabled`), 10000);
  assert.equal(await app.run(`return document.getElementById("toast").textContent`), 'Folioquill is now listed under "Open with" for 2 file types.');
  const entry = readFileSync(join(home.dataHome, "applications", "org.example.Folioquill.desktop"), "utf8");
  assert.match(entry, /^MimeType=text\/markdown;text\/plain;$/m, "the second click sent nothing");
  assert.deepEqual((await panel(app)).ticked, [".md", ".pdf", ".txt"]);
});
