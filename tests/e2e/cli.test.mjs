// The command line: one-shot switches that open no window, unknown switches
// taken as paths, and a start that cannot make its folders.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Home, launch, runPlain } from "./harness.mjs";

// Nothing of the program's own may appear in the home.
function assertNoFolders(home) {
  for (const dir of [home.home, home.dataHome, home.configHome]) assert.deepEqual(readdirSync(dir), [], dir);
}

test("the help switch prints the help text, exits 0 and creates nothing", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  let help = null;
  for (const args of [["--help"], ["-h"], ["/?"], ["HELP"], ["-help", "-quiet"], ["notes.md", "--Help", "-register"]]) {
    const r = runPlain(home, args);
    assert.equal(r.status, 0, args.join(" ") + ": " + r.stderr);
    assert.equal(r.stderr, "", args.join(" "));
    help ??= r.stdout;
    assert.equal(r.stdout, help, args.join(" "));
  }
  const lines = help.replace(/\n$/, "").split("\n");
  assert.equal(lines[0], "Folioquill 1.5.0");
  assert.equal(lines[1], "");
  const usage = lines.slice(2, 9);
  assert.equal(usage.length, 7);
  for (const line of usage) assert.match(line, /^folioquill /);
  // the second column starts at one place on every usage line
  const columns = new Set(usage.map((l) => l.search(/ {2,}\S/) + l.match(/ {2,}/)[0].length));
  assert.equal(columns.size, 1, usage.join("\n"));
  assert.match(usage[0], /\[file \.\.\.\] +open files in tabs \(or in the running window\)$/);
  assert.match(help, /Keys: Ctrl\+O open, /);
  assert.match(help, /Ctrl\+B sidebar, Esc done\.\n$/);

  // a quiet switch before the help silences it
  const quiet = runPlain(home, ["-quiet", "-help"]);
  assert.deepEqual([quiet.status, quiet.stdout, quiet.stderr], [0, "", ""]);
  assertNoFolders(home);
});

test("registering is not available yet: exit 1, silent under the quiet switch", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  for (const args of [["-quiet", "-register"], ["-register", "-quiet"], ["/q", "unregister"], ["-register", "-unregister", "-q"]]) {
    const r = runPlain(home, args);
    assert.deepEqual([r.status, r.stdout, r.stderr], [1, "", ""], args.join(" "));
  }
  const loud = runPlain(home, ["-register"]);
  assert.equal(loud.status, 1);
  assert.equal(loud.stdout, "");
  assert.match(loud.stderr, /not available yet/);
  assertNoFolders(home);
});

test("a folder that cannot be created ends the start with exit code 1 and the system's text", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const blocker = join(home.root, "blocker");
  writeFileSync(blocker, "a file where a folder should be");
  const env = { XDG_DATA_HOME: join(blocker, "data") };

  const r = runPlain(home, [], { env });
  assert.equal(r.status, 1);
  assert.match(r.stderr, new RegExp(blocker.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + ".*: Not a directory"));

  const quiet = runPlain(home, ["-q"], { env });
  assert.deepEqual([quiet.status, quiet.stdout, quiet.stderr], [1, "", ""]);
});

test("unknown switches are paths: -x notes.md opens notes.md, and a file named -x.md opens too", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const notes = home.file("notes.md", "# Notes\n");
  const dashed = home.file("-x.md", "# Dashed\n");
  const app = await launch(home, { args: ["-x", "notes.md", "-x.md", "--nope"], cwd: home.docs });
  assert.deepEqual(
    (await app.tabs()).map((x) => [x.path, x.active]),
    [
      [notes, false],
      [dashed, true],
    ],
  );
  assert.deepEqual((await app.call("lkArgs")).value, { files: [notes, dashed], folder: "", types: false });
});
