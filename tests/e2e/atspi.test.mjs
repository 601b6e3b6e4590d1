// What a screen reader (Orca) reads through AT-SPI: the program runs with
// the accessibility bus up and without NO_AT_BRIDGE, and its accessible tree
// holds the toolbar's buttons by name, the tabs as page tabs with the
// selected one marked, the document's heading, and a file name full of
// markup and control characters as plain text.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { Home, launch, sleep, until } from "./harness.mjs";

const TREE = fileURLToPath(new URL("./atspi_tree.py", import.meta.url));
// Debian's Python, which has the GObject bindings
const PYTHON = "/usr/bin/python3";
const ODD = 'a <b>bold <img src=x onerror=alert(1)> &amp; "x"\u0007.md';

function tree(home, pid) {
  const r = spawnSync(PYTHON, [TREE, String(pid)], { env: home.env, encoding: "utf8", timeout: 60000 });
  if (r.status !== 0) throw new Error("the AT-SPI walk failed: " + r.stderr);
  return r.stdout.trim().split("\n").filter(Boolean).map((l) => JSON.parse(l));
}

describe("the accessible tree through AT-SPI", () => {
  let home;
  let app;
  let busLauncher;

  before(async () => {
    home = new Home();
    delete home.env.NO_AT_BRIDGE;
    await home.startBus();
    // the accessibility bus, as a desktop with a screen reader has it
    busLauncher = spawn("/usr/libexec/at-spi-bus-launcher", ["--launch-immediately"], { env: home.env, stdio: "ignore" });
    await sleep(500);
    const md = home.file("notes/first.md", "# Field notes\n\nSome text.\n");
    home.file("notes/" + ODD, "# Odd name\n");
    app = await launch(home, { args: [home.docs + "/notes/" + ODD, md] });
  });
  after(async () => {
    if (home) await home.cleanup();
    if (busLauncher && busLauncher.exitCode === null) busLauncher.kill("SIGTERM");
  });

  it("names the toolbar's buttons, marks the selected tab and holds the heading", async () => {
    const nodes = await until(
      () => {
        const t = tree(home, app.pid);
        return t.some((n) => n.role === "heading" && /Field notes/.test(n.name + (n.text || ""))) ? t : null;
      },
      60000,
      "the document's heading in the accessible tree",
    );
    const named = (role) => nodes.filter((n) => n.role === role).map((n) => n.name);
    for (const name of ["Open", "New", "Edit", "Find", "File types: which files open with Folioquill", "Light or dark", "Show or hide the sidebar (Ctrl+B)"]) {
      assert.ok(named("push button").includes(name), `no button named ${JSON.stringify(name)} among ${JSON.stringify(named("push button"))}`);
    }
    const tabs = nodes.filter((n) => n.role === "page tab");
    assert.deepEqual(
      tabs.map((t) => [t.name, !!t.selected]),
      [
        [ODD, false],
        ["first.md", true],
      ],
    );
    assert.ok(nodes.some((n) => n.role === "page tab list" && n.name === "Open documents"));
    assert.ok(nodes.some((n) => n.role === "tool bar" && n.name === "Document tools"));
  });
});
