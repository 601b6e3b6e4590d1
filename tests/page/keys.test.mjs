import { test } from "node:test";
import assert from "node:assert/strict";
import { keyAction, pictureKey } from "../../ui/src/core/keys.js";

const k = (key, mods = "") => ({
  key,
  ctrlKey: mods.includes("c"),
  metaKey: mods.includes("m"),
  shiftKey: mods.includes("s"),
  altKey: mods.includes("a"),
});

test("the keyboard table, first match wins", () => {
  const cases = [
    [k("o", "c"), { action: "open" }],
    [k("O", "cs"), null], // Ctrl+Shift+O matches no row
    [k("n", "c"), { action: "new" }],
    [k("N", "cs"), null],
    [k("S", "cs"), { action: "saveAs" }],
    [k("s", "c"), { action: "save" }],
    [k("s", "m"), { action: "save" }], // Meta counts as Ctrl
    [k("E", "cs"), { action: "edit" }], // Shift not tested
    [k("F", "cs"), { action: "folderSearch" }],
    [k("f", "c"), { action: "find" }],
    [k("w", "c"), { action: "close" }],
    [k("F4", "c"), { action: "close" }],
    [k("Tab", "c"), { action: "cycle", step: 1 }],
    [k("Tab", "cs"), { action: "cycle", step: -1 }],
    [{ ...k("Unidentified", "cs"), code: "Tab" }, { action: "cycle", step: -1 }], // how WebKitGTK reports it
    [{ ...k("Unidentified", "c"), code: "KeyQ" }, null],
    [k("PageDown", "c"), { action: "cycle", step: 1 }],
    [k("PageUp", "c"), { action: "cycle", step: -1 }],
    [k("p", "c"), { action: "print" }],
    [k("b", "c"), { action: "sidebar" }],
    [k("1", "c"), { action: "tab", index: 0 }],
    [k("9", "c"), { action: "tab", index: 8 }],
    [k("0", "c"), null],
    [k("F5"), { action: "reload" }],
    [k("r", "c"), { action: "reload" }],
    [k("r"), null],
    [k("F3"), { action: "f3", step: 1 }],
    [k("F3", "s"), { action: "f3", step: -1 }],
    [k("Escape"), { action: "escape" }],
    [k("o"), null],
    [k("Tab"), null],
  ];
  for (const [e, want] of cases) assert.deepEqual(keyAction(e), want, JSON.stringify(e));
});

test("picture keys act only without Ctrl or Alt", () => {
  const cases = [
    [k("ArrowLeft"), { action: "step", step: -1 }],
    [k("PageDown"), { action: "step", step: 1 }],
    [k("Home"), { action: "step", step: -1e9 }],
    [k("End"), { action: "step", step: 1e9 }],
    [k("="), { action: "zoomIn" }],
    [k("+", "s"), { action: "zoomIn" }],
    [k("-"), { action: "zoomOut" }],
    [k("0"), { action: "fit" }],
    [k("1"), { action: "actual" }],
    [k("R", "s"), { action: "rotate" }],
    [k("0", "c"), null],
    [k("ArrowLeft", "a"), null],
    [k("x"), null],
  ];
  for (const [e, want] of cases) assert.deepEqual(pictureKey(e), want, JSON.stringify(e));
});
