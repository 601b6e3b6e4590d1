// What a screen reader (Orca) reads through AT-SPI: the program runs with
// the accessibility bus up and without NO_AT_BRIDGE, and its accessible tree
// holds the toolbar's buttons by name, the tabs as page tabs with the
// selected one marked, the document's heading, a file name full of
// markup and control characters as plain text wherever it shows, and the
// host's question box with its buttons named and its default one marked.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { Home, Key, launch, sleep, until, answerBox, typeAtEnd } from "./harness.mjs";

const TREE = fileURLToPath(new URL("./atspi_tree.py", import.meta.url));
// Debian's Python, which has the GObject bindings
const PYTHON = "/usr/bin/python3";
const ODD = 'a <b>bold <img src=x onerror=alert(1)> &amp; "x"\u0007.md';

function tree(home, pid) {
  const r = spawnSync(PYTHON, [TREE, String(pid)], { env: home.env, encoding: "utf8", timeout: 60000 });
  if (r.status !== 0) throw new Error("the AT-SPI walk failed: " + r.stderr);
  return r.stdout.trim().split("\n").filter(Boolean).map((l) => JSON.parse(l));
}

// The nodes under nodes[i] (the walk lists them depth first).
function subtree(nodes, i) {
  const out = [];
  for (let j = i + 1; j < nodes.length && nodes[j].depth > nodes[i].depth; j++) out.push(nodes[j]);
  return out;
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

  it("reads a file name with markup and control characters as text in the tree, tabs, crumbs, search hits and recent list", async () => {
    const nodes = await until(
      () => {
        const t = tree(home, app.pid);
        return t.some((n) => n.role === "tree item" && n.name === ODD) ? t : null;
      },
      30000,
      "the odd name as a row of the folder tree",
    );
    assert.deepEqual(nodes.filter((n) => n.role === "tree item").map((n) => n.name).sort(), ["first.md", ODD].sort());

    await app.run(`const box = document.getElementById("search"); box.value = "bold"; box.dispatchEvent(new Event("input"));`);
    await app.until(`document.querySelectorAll("#results .hit").length > 0`, "the search hit", 15000);
    // the odd one shown, for the path above the document
    await app.run(`document.querySelector("#tabbar .tab").click()`);
    await app.until(`document.querySelector("#tabbar .tab.active .nm").textContent === ${JSON.stringify(ODD)}`, "the odd tab shown");
    const shown = await app.run(`
      const texts = (sel) => Array.from(document.querySelectorAll(sel)).map((e) => e.textContent);
      const places = "#tree, #tabbar, #results, #recent, #crumbs";
      return { tree: texts("#tree .row .nm").sort(), tabs: texts("#tabbar .tab .nm"), crumb: texts("#crumbs b"),
               hits: texts("#results .hit .p"), recent: texts("#recent .row .nm"),
               injected: Array.from(document.querySelectorAll(places)).flatMap((p) => Array.from(p.querySelectorAll("img, b b, b:not(#crumbs > b)"))).length };`);
    assert.deepEqual(shown.tree, ["first.md", ODD].sort());
    assert.deepEqual(shown.tabs, [ODD, "first.md"]);
    assert.deepEqual(shown.crumb, [ODD]);
    assert.deepEqual(shown.hits, [ODD]);
    assert.ok(shown.recent.includes(ODD), "the recent list: " + JSON.stringify(shown.recent));
    assert.equal(shown.injected, 0, "no element made from the name");
    await app.run(`document.querySelectorAll("#tabbar .tab")[1].click();
      const box = document.getElementById("search"); box.value = ""; box.dispatchEvent(new Event("input"));`);
    await app.until(`document.querySelector("#tabbar .tab.active .nm").textContent === "first.md"`, "first.md shown again");
  });

  it("names the question box's buttons, marks its default one, and gives the focus back", async () => {
    await app.press("e", Key.CONTROL);
    await typeAtEnd(app, "More.");
    await app.until(`document.querySelector("#tabbar .tab.active")?.classList.contains("dirty")`, "the unsaved mark");
    await app.press("w", Key.CONTROL);
    const nodes = await until(
      () => {
        const t = tree(home, app.pid);
        return t.some((n) => n.role === "alert") ? t : null;
      },
      30000,
      "the question box in the accessible tree",
    );
    const inBox = subtree(nodes, nodes.findIndex((n) => n.role === "alert"));
    const buttons = inBox.filter((n) => n.role === "push button").map((n) => [n.name, !!n.default]);
    assert.deepEqual(buttons.sort(), [["Close without saving", true], ["Keep it open", false]]);
    assert.ok(
      inBox.some((n) => n.role === "label" && (n.text || n.name).includes('Close "first.md" without saving?')),
      "the question is read out: " + JSON.stringify(inBox),
    );

    // Escape keeps the document, and the focus is back in its editor
    await answerBox(app, "Escape");
    await app.until(`!!document.activeElement?.closest(".pane.active .editor")`, "the focus back in the editor");
    assert.equal(await app.activeName(), "first.md");
    // Enter answers the default: the tab closes and the one left has the focus
    await app.press("w", Key.CONTROL);
    await answerBox(app, "Return");
    await app.until(`document.querySelectorAll("#tabbar .tab").length === 1`, "the tab closed");
    await app.until(`!!document.activeElement?.closest(".pane.active")`, "the focus in the document left");
    assert.equal(await app.activeName(), ODD);
  });
});
