// The web process reads nothing of the user's files by itself: it runs in the
// engine's sandbox, and documents reach it only through the host's door,
// which serves what the user opened and its folder's tree, nothing else.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readlinkSync, symlinkSync } from "node:fs";
import { join } from "node:path";
import { Home, launch, webProcesses } from "./harness.mjs";
import { png } from "./fixtures.mjs";

const SECRET = "the key to everything 7c1f";

describe("web sandbox", () => {
  let home;
  let app;
  let secret, notes, doc;

  before(async () => {
    home = new Home();
    secret = home.file(join(home.home, "secret.txt"), SECRET);
    home.file(join(home.home, ".ssh", "id_rsa"), SECRET);
    notes = home.folder("notes");
    home.file("notes/p.png", png(40, 30));
    symlinkSync(secret, join(notes, "out.txt"));
    doc = home.file("notes/a.md", "# Notes\n\n![picture](p.png)\n");
    app = await launch(home, { args: [doc] });
  });
  after(() => home && home.cleanup());

  const unsandboxed = () => /runs without a sandbox: (.*)/.exec(app.driverLog());

  it("runs the web process in its own view of the file system, without the user's files", async (t) => {
    const why = unsandboxed();
    if (why) {
      t.skip("this machine cannot start the sandbox: " + why[1]);
      return;
    }
    const pids = webProcesses(app.pid);
    assert.ok(pids.length >= 1, "a web process");
    for (const pid of pids) {
      assert.notEqual(readlinkSync(`/proc/${pid}/ns/mnt`), readlinkSync("/proc/self/ns/mnt"), "its own mount namespace");
      for (const path of [secret, join(home.home, ".ssh", "id_rsa"), doc, join(notes, "p.png")]) {
        assert.equal(existsSync(`/proc/${pid}/root${path}`), false, `${path} seen from web process ${pid}`);
      }
    }
  });

  it("serves the document's pictures through the door, one range at a time", async () => {
    const src = await app.until(
      `(() => { const i = document.querySelector(".pane.active img[alt=picture]"); return i && i.complete && i.naturalWidth > 0 && i.src; })()`,
      "the Markdown picture shows",
    );
    assert.match(src, /^folioquill-doc:\/\/[0-9a-f]{32}\//);
    const part = await app.runAsync(
      `const r = await fetch(arguments[0], { headers: { Range: "bytes=1-3" } });
       return { status: r.status, range: r.headers.get("Content-Range"), text: await r.text() };`,
      src,
    );
    assert.equal(part.status, 206);
    assert.match(part.range, /^bytes 1-3\/\d+$/);
    assert.equal(part.text, "PNG");
  });

  it("gives a page script nothing outside the opened document's tree", async () => {
    const src = await app.run(`return document.querySelector(".pane.active img[alt=picture]").src`);
    const base = src.slice(0, src.indexOf("/", "folioquill-doc://".length));
    const enc = (p) => p.split("/").map(encodeURIComponent).join("/");
    const asks = [
      "file://" + enc(secret),
      base + enc(secret),
      base + enc(join(notes, "out.txt")), // a link out of the tree
      base + enc(notes) + "/%2e%2e/%2e%2e/home/secret.txt",
      base + enc(notes) + "/..%2f..%2fhome%2fsecret.txt",
      "folioquill-doc://" + "0".repeat(32) + enc(doc), // another key
    ];
    const got = await app.runAsync(
      `const out = [];
       for (const url of arguments[0]) {
         try {
           const r = await fetch(url);
           out.push({ url, status: r.status, text: await r.text() });
         } catch (e) {
           out.push({ url, failed: String(e) });
         }
         // a picture element needs no CORS: it must fail to load too
         out[out.length - 1].img = await new Promise((done) => {
           const img = new Image();
           img.onload = () => done("loaded");
           img.onerror = () => done("error");
           img.src = url;
         });
       }
       return out;`,
      asks,
    );
    for (const g of got) {
      assert.ok(g.failed || g.status === 403 || g.status === 400, JSON.stringify(g));
      assert.ok(!String(g.text ?? "").includes(SECRET), JSON.stringify(g));
      assert.equal(g.img, "error", JSON.stringify(g));
    }
  });
});
