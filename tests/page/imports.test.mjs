// The page's module rules, read from the import statements of ui/src:
//   - no import cycle;
//   - only main.js imports feature modules (files under features/), apart
//     from a feature's own files importing each other;
//   - core/ imports only core/ and touches neither elements nor the host;
//   - ui/ imports only core/ and ui/;
//   - a package is imported only by a feature, and only one the page
//     declares in its dependencies (bundled into the page).
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, existsSync } from "node:fs";
import { join, dirname, posix } from "node:path";
import { fileURLToPath } from "node:url";

const src = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "ui", "src");

// Relative specifiers of static imports, re-exports and dynamic imports.
export function importsOf(text) {
  const code = text.replace(/\/\*[\s\S]*?\*\//g, "").replace(/^\s*\/\/.*$/gm, "");
  const found = [];
  for (const m of code.matchAll(/\b(?:import|export)\s[^;]*?\bfrom\s*["']([^"']+)["']|\bimport\s*\(?\s*["']([^"']+)["']/g)) {
    found.push(m[1] ?? m[2]);
  }
  return found;
}

const featureOf = (file) => (file.startsWith("features/") ? file.split("/")[1] : null);
const declared = Object.keys(JSON.parse(readFileSync(join(src, "..", "package.json"), "utf8")).dependencies || {});
const packageOf = (name) => name.split("/").slice(0, name.startsWith("@") ? 2 : 1).join("/");

// module -> modules it imports, every name relative to ui/src with "/".
// Package imports are checked here and left out of the graph.
function readGraph() {
  const graph = new Map();
  const files = readdirSync(src, { recursive: true }).map((f) => f.split("\\").join("/")).filter((f) => f.endsWith(".js"));
  for (const file of files) {
    const targets = importsOf(readFileSync(join(src, file), "utf8")).filter((name) => {
      if (name.startsWith(".")) return true;
      assert.ok(declared.includes(packageOf(name)), `${file} imports a package the page does not declare: ${name}`);
      assert.ok(featureOf(file), `${file} imports a package outside features/: ${name}`);
      return false;
    });
    const deps = targets.map((name) => {
      const target = posix.normalize(posix.join(posix.dirname(file), name));
      assert.ok(existsSync(join(src, target)), `${file} imports a missing ${name}`);
      return target;
    });
    graph.set(file, deps);
  }
  return graph;
}

// One cycle as a list of modules (first repeated at the end), or null.
export function findCycle(graph) {
  const state = new Map(); // undefined: new, 1: on the path, 2: done
  const path = [];
  const visit = (node) => {
    state.set(node, 1);
    path.push(node);
    for (const next of graph.get(node) || []) {
      if (state.get(next) === 1) return [...path.slice(path.indexOf(next)), next];
      if (!state.get(next)) {
        const found = visit(next);
        if (found) return found;
      }
    }
    path.pop();
    state.set(node, 2);
    return null;
  };
  for (const node of [...graph.keys()].sort()) {
    if (!state.get(node)) {
      const found = visit(node);
      if (found) return found;
    }
  }
  return null;
}

// The imports that break the layout rules, as "from -> to" lines.
export function layoutBreaks(graph) {
  const breaks = [];
  for (const [from, deps] of graph) {
    for (const to of deps) {
      const top = to.split("/")[0];
      let ok;
      if (from === "main.js") ok = true;
      else if (from.startsWith("core/")) ok = top === "core";
      else if (from.startsWith("ui/")) ok = top === "core" || top === "ui";
      else if (featureOf(from)) ok = top === "core" || top === "ui" || featureOf(to) === featureOf(from);
      else ok = false; // every module lives in one of the folders
      if (!ok) breaks.push(`${from} -> ${to}`);
    }
  }
  return breaks.sort();
}

test("the import reader finds every form and skips comments", () => {
  const text = [
    'import { a } from "./a.js";',
    "import {\n  b,\n  c,\n} from '../core/b.js';",
    'import "./side.js";',
    'export { d } from "./d.js";',
    'const e = await import("./e.js");',
    '// import { x } from "./commented.js";',
    '/* import "./blocked.js"; */',
    'const s = "not an import from ./s.js";',
  ].join("\n");
  assert.deepEqual(importsOf(text), ["./a.js", "../core/b.js", "./side.js", "./d.js", "./e.js"]);
});

test("the cycle finder reports a cycle through several modules and accepts a diamond", () => {
  const ring = new Map([
    ["main.js", ["a.js"]],
    ["a.js", ["b.js"]],
    ["b.js", ["c.js"]],
    ["c.js", ["a.js"]],
  ]);
  assert.deepEqual(findCycle(ring), ["a.js", "b.js", "c.js", "a.js"]);
  const diamond = new Map([
    ["main.js", ["a.js", "b.js"]],
    ["a.js", ["c.js"]],
    ["b.js", ["c.js"]],
    ["c.js", []],
  ]);
  assert.equal(findCycle(diamond), null);
  assert.deepEqual(findCycle(new Map([["self.js", ["self.js"]]])), ["self.js", "self.js"]);
});

test("the layout rules catch each kind of wrong import", () => {
  const graph = new Map([
    ["main.js", ["features/tabs/tabs.js", "core/store.js"]],
    ["features/tabs/tabs.js", ["features/panes/panes.js", "features/tabs/button.js", "ui/dom.js", "core/paths.js"]],
    ["features/tabs/button.js", []],
    ["core/store.js", ["ui/dom.js"]],
    ["ui/dom.js", ["features/find/find.js"]],
    ["loose.js", ["core/paths.js"]],
  ]);
  assert.deepEqual(layoutBreaks(graph), [
    "core/store.js -> ui/dom.js",
    "features/tabs/tabs.js -> features/panes/panes.js",
    "loose.js -> core/paths.js",
    "ui/dom.js -> features/find/find.js",
  ]);
});

test("ui/src has no import cycle", () => {
  const cycle = findCycle(readGraph());
  assert.equal(cycle, null, cycle ? "cycle: " + cycle.join(" -> ") : "");
});

test("only main.js imports feature modules, and each folder imports what its rule allows", () => {
  const graph = readGraph();
  assert.ok(graph.has("main.js"));
  assert.deepEqual(layoutBreaks(graph), []);
});

test("core modules touch neither the elements nor the host", () => {
  const bad = [];
  for (const file of readdirSync(join(src, "core"))) {
    const code = readFileSync(join(src, "core", file), "utf8").replace(/^\s*\/\/.*$/gm, "");
    for (const word of ["document", "window", "callHost", "callQuietly", "requestAnimationFrame", "globalThis.lk"]) {
      if (new RegExp("\\b" + word.replace(".", "\\.") + "\\b").test(code)) bad.push(`${file}: ${word}`);
    }
  }
  assert.deepEqual(bad, []);
});
