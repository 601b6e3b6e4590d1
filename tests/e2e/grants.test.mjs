// The host's functions take no path the page names on its own: a page taken
// over can read, list, search or write only what the user opened (a document,
// its folder's tree, an opened folder, a file chosen to save as).
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { basename, join } from "node:path";
import { Home, launch } from "./harness.mjs";
import { pdf, png } from "./fixtures.mjs";

const SECRET = "the key to everything 7c1f";
const NOT_OPENED = "this file was not opened in Folioquill";
const FOLDER_NOT_OPENED = "this folder was not opened in Folioquill";
const NOT_WRITABLE = "Folioquill writes only a document opened in it or a file chosen in its save dialog";

describe("paths the page names", () => {
  let home;
  let app;
  let secret, hidden, elsewhere, notes, doc, picture, paper;

  before(async () => {
    home = new Home();
    secret = home.file(join(home.home, "secret.txt"), SECRET);
    hidden = home.file("notes/.private/key.txt", SECRET);
    elsewhere = home.folder("elsewhere");
    home.file("elsewhere/other.md", "# Other\n\n" + SECRET + "\n");
    home.file("elsewhere/p.png", png(20, 10));
    home.file("elsewhere/s.pdf", pdf(SECRET));
    notes = home.folder("notes");
    picture = home.file("notes/p.png", png(40, 30));
    paper = home.file("notes/paper.pdf", pdf("An opened paper"));
    home.file("notes/b.md", "# B\n\nNotes beside\n");
    doc = home.file("notes/a.md", "# Notes\n\nThe opened document\n");
    app = await launch(home, { args: [doc] });
  });
  after(() => home && home.cleanup());

  it("refuses a file or folder never opened, reading and writing nothing", async () => {
    const calls = [
      ["lkLoad", [secret], NOT_OPENED],
      ["lkLoad", [join(elsewhere, "other.md")], NOT_OPENED],
      ["lkLoad", [hidden], NOT_OPENED],
      ["lkLoad", [join(notes, "..", "elsewhere", "other.md")], NOT_OPENED],
      ["lkMod", [secret], NOT_OPENED],
      ["lkCopyImage", [join(elsewhere, "p.png")], NOT_OPENED],
      ["lkPdfInfo", [join(elsewhere, "s.pdf")], NOT_OPENED],
      ["lkPdfText", [join(elsewhere, "s.pdf"), 0], NOT_OPENED],
      ["lkPicturePreview", [join(elsewhere, "p.png"), 10, 10], NOT_OPENED],
      ["lkOcr", [join(elsewhere, "p.png"), 5], NOT_OPENED],
      ["lkReveal", [secret], NOT_OPENED],
      ["lkOpenExternal", [secret], NOT_OPENED],
      ["lkList", [elsewhere, true], FOLDER_NOT_OPENED],
      ["lkList", [home.home, true], FOLDER_NOT_OPENED],
      ["lkSearch", [elsewhere, "everything"], FOLDER_NOT_OPENED],
      ["lkSearch", [home.root, "everything"], FOLDER_NOT_OPENED],
      ["lkSave", [secret, "overwritten", "", true], NOT_WRITABLE],
      ["lkSave", [join(home.home, ".bashrc"), "evil", "", true], NOT_WRITABLE],
      ["lkSave", [join(notes, "c.md"), "not opened", "", true], NOT_WRITABLE],
      ["lkRecovery", [secret, "typed", ""], NOT_OPENED],
    ];
    for (const [name, args, error] of calls) {
      const r = await app.call(name, ...args);
      assert.deepEqual({ ok: r.ok, error: r.error }, { ok: false, error }, `${name}(${JSON.stringify(args)})`);
    }
    assert.equal(readFileSync(secret, "utf8"), SECRET);
    for (const made of [join(home.home, ".bashrc"), join(notes, "c.md")]) assert.ok(!existsSync(made), made);
  });

  it("serves the opened document, its folder's tree and what is in it", async () => {
    const load = await app.call("lkLoad", doc);
    assert.ok(load.ok, load.error);
    assert.match(load.value.url, /^folioquill-doc:\/\//);
    const sibling = await app.call("lkLoad", join(notes, "b.md"));
    assert.ok(sibling.ok, sibling.error);
    const list = await app.call("lkList", notes, false);
    assert.ok(list.ok, list.error);
    assert.ok(list.value.names.split("/").includes(basename(doc)), list.value.names);
    const search = await app.call("lkSearch", notes, "beside");
    assert.ok(search.ok, search.error);
    assert.deepEqual(search.value.hits.map((h) => h.path), [join(notes, "b.md")]);
    const info = await app.call("lkPdfInfo", paper);
    assert.ok(info.ok, info.error);
    const preview = await app.call("lkPicturePreview", picture, 800, 600);
    assert.ok(preview.ok, preview.error);
    const saved = await app.call("lkSave", doc, "# Notes\n\nSaved again\n", "", true);
    assert.ok(saved.ok, saved.error);
    assert.equal(readFileSync(doc, "utf8"), "# Notes\n\nSaved again\n");
  });

  it("keeps no path the user did not open in the stored state", async () => {
    const r = await app.call("lkStateSet", {
      tabs: [doc, secret],
      active: 0,
      recent: [secret, doc],
      folder: elsewhere,
      theme: "dark",
    });
    assert.ok(r.ok, r.error);
    assert.deepEqual(home.readState(), { tabs: [doc, ""], active: 0, recent: [doc], folder: "", theme: "dark" });
  });
});
