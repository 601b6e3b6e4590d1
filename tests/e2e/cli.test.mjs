// The command line: one-shot switches that open no window, unknown switches
// taken as paths, and a start that cannot make its folders.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, writeFileSync, readFileSync, existsSync } from "node:fs";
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

test("-register lists Folioquill for every type and -unregister removes it; -register wins; quiet is silent", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  const entry = join(home.dataHome, "applications", "org.example.Folioquill.desktop");
  const store = join(home.cfgDir, "registry.json");
  const registered = () => existsSync(store) && "Software\\Classes\\Applications\\folioquill.exe" in JSON.parse(readFileSync(store, "utf8"));

  const loud = runPlain(home, ["-register"]);
  assert.deepEqual([loud.status, loud.stderr], [0, ""]);
  assert.equal(
    loud.stdout,
    'Folioquill is now listed under "Open with" for every file type it can show.\n\n' +
      "To choose the types, or to make Folioquill the default for a type, open File types inside the app (folioquill -associate).\n",
  );
  assert.ok(registered());
  assert.match(readFileSync(entry, "utf8"), /^MimeType=text\/markdown;.*video\/ogg;$/m);

  const gone = runPlain(home, ["/UNREGISTER"]);
  assert.deepEqual([gone.status, gone.stdout, gone.stderr], [0, 'Folioquill was removed from the "Open with" list.\n', ""]);
  assert.ok(!registered());
  assert.ok(!existsSync(entry));

  for (const [args, on] of [
    [["-quiet", "-register"], true],
    [["/q", "unregister"], false],
    [["-unregister", "-register", "-q"], true],
  ]) {
    const r = runPlain(home, args);
    assert.deepEqual([r.status, r.stdout, r.stderr], [0, "", ""], args.join(" "));
    assert.equal(registered(), on, args.join(" "));
    assert.equal(existsSync(entry), on, args.join(" "));
  }
});

test("a registration that cannot be written is a fatal message with exit code 1", async (t) => {
  const home = new Home();
  t.after(() => home.cleanup());
  // a file where the applications folder should be
  writeFileSync(join(home.dataHome, "applications"), "in the way");
  const r = runPlain(home, ["-register"]);
  assert.equal(r.status, 1);
  assert.equal(r.stdout, "");
  assert.match(r.stderr, /applications.*: Not a directory/);
  assert.ok(!existsSync(join(home.cfgDir, "registry.json")), "nothing half-done is stored");
  const quiet = runPlain(home, ["-register", "-q"]);
  assert.deepEqual([quiet.status, quiet.stdout, quiet.stderr], [1, "", ""]);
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
