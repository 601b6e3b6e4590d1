import { test } from "node:test";
import assert from "node:assert/strict";
import { groupTypes, startsTicked, headState, countText, statusText, LEAD } from "../../ui/src/core/types_model.js";
import { fillCatalogue, entryKind, kindOfName, langOf, extLabel } from "../../ui/src/core/catalogue.js";

const rows = [
  { ext: ".md", kind: "md", label: "Markdown", category: "Documents", associated: true },
  { ext: ".txt", kind: "text", label: "Plain text", category: "Text and data", associated: false },
  { ext: ".pdf", kind: "pdf", label: "PDF", category: "Documents", associated: false },
  { ext: ".go", kind: "text", label: "Go", category: "Code", lang: "go", associated: true },
  { ext: ".log", kind: "text", label: "Log file", category: "Text and data", associated: true },
];

test("groups follow the first appearance of each category, rows keep table order", () => {
  const groups = groupTypes({ types: [...rows, null, { category: "Documents" }], registered: true });
  assert.deepEqual(
    groups.map((g) => [g.category, g.rows.map((r) => r.ext)]),
    [
      ["Documents", [".md", ".pdf"]],
      ["Text and data", [".txt", ".log"]],
      ["Code", [".go"]],
    ],
  );
  for (const bad of [null, undefined, {}, { types: "x" }]) assert.deepEqual(groupTypes(bad), []);
});

test("first use ticks every box whatever single rows say; later the associated flag", () => {
  const cases = [
    [{ types: rows, registered: false }, [true, true, true, true, true]],
    [{ types: rows }, [true, true, true, true, true]],
    [{ types: rows, registered: true }, [true, false, false, true, true]],
  ];
  for (const [result, ticked] of cases) {
    assert.deepEqual(
      rows.map((r) => startsTicked(result, r)),
      ticked,
      JSON.stringify(result.registered),
    );
  }
});

test("a group head is ticked, mixed or clear; counts and status read as designed", () => {
  const cases = [
    [0, 5, false, false],
    [3, 5, false, true],
    [5, 5, true, false],
    [0, 0, false, false],
  ];
  for (const [n, m, checked, indeterminate] of cases) {
    assert.deepEqual(headState(n, m), { checked, indeterminate }, `${n} of ${m}`);
  }
  assert.equal(countText(3, 5), "3 of 5");
  assert.equal(statusText(12, 93), "12 of 93 file types selected");
  assert.equal(
    LEAD.map(([, t]) => t).join(""),
    "Tick the file types that should offer Folioquill under Open with when you right-click a file in your file manager. " +
      "Nothing else changes. To make Folioquill the default app for a type, open your desktop's default-apps settings below and pick Folioquill there.",
  );
});

test("the catalogue filled from the types answer gives kinds, labels, languages and sidebar icons", () => {
  fillCatalogue({ types: rows, registered: true });
  assert.equal(kindOfName("/a/README.MD"), "md");
  assert.equal(extLabel.get(".log"), "Log file");
  assert.equal(langOf("main.go"), "go");
  const cases = [
    [{ path: "/a/docs", name: "docs", dir: true }, "folder"],
    [{ path: "/a/x.PDF", name: "x.PDF", kind: "other" }, "pdf"],
    [{ path: "/a/x.zip", name: "x.zip", kind: "image" }, "image"],
    [{ path: "/a/x.zip", name: "x.zip" }, "other"],
  ];
  for (const [entry, kind] of cases) assert.equal(entryKind(entry), kind, entry.path);
  fillCatalogue(null);
});

test("Escape closes the panel before the find bar and edit mode", async () => {
  const { createCommands } = await import("../../ui/src/core/commands.js");
  const { ESCAPE_ORDER } = await import("../../ui/src/core/keys.js");
  const cases = [
    [{ types: true, find: true, edit: true }, "close-types", { types: false, find: true, edit: true }],
    [{ types: false, find: true, edit: true }, "close-find", { types: false, find: false, edit: true }],
    [{ types: false, find: false, edit: true }, "leave-edit", { types: false, find: false, edit: false }],
    [{ types: false, find: false, edit: false }, null, { types: false, find: false, edit: false }],
  ];
  for (const [before, ran, after] of cases) {
    const open = { ...before };
    const commands = createCommands();
    for (const [name, key] of [["close-types", "types"], ["close-find", "find"], ["leave-edit", "edit"]]) {
      commands.register(name, () => (open[key] = false), { when: () => open[key] });
    }
    assert.equal(commands.runFirst(ESCAPE_ORDER), ran);
    assert.deepEqual(open, after);
  }
});
