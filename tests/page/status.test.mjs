import { test } from "node:test";
import assert from "node:assert/strict";
import { statusLeft, statusRightHtml, crumbsHtml, toolbarShown, lineCount } from "../../ui/src/core/status.js";
import { fmtTime } from "../../ui/src/core/format.js";
import { fillCatalogue, kindOfName, langOf } from "../../ui/src/core/catalogue.js";
import { iconOf, ICON } from "../../ui/src/core/icons.js";

const tab = (over = {}) => ({
  path: "/home/user/docs/a&b.md",
  name: "a&b.md",
  dir: "/home/user/docs",
  kind: "md",
  size: 2048,
  mod: "2024-03-05T13:07:09Z",
  mode: "view",
  dirty: false,
  editorText: null,
  content: "one\ntwo\nthree",
  langName: "",
  editable: true,
  ...over,
});

test("status line halves by mode and unsaved state", () => {
  assert.equal(statusLeft(null), "");
  assert.equal(statusRightHtml(null), "");
  assert.equal(
    statusLeft(tab()),
    `MD  ·  2.0 KB  ·  modified ${fmtTime("2024-03-05T13:07:09Z")}  ·  /home/user/docs/a&b.md`,
  );
  assert.ok(statusLeft(tab({ langName: "JSON" })).startsWith("JSON  ·  "));
  const cases = [
    [{}, ""],
    [{ dirty: true }, '<span class="warn">Unsaved changes (Ctrl+S)</span>'],
    [{ mode: "edit" }, '<span class="ok">Saved</span>  ·  editing, 3 lines'],
    [{ mode: "edit", dirty: true, editorText: "x\ny" }, '<span class="warn">Unsaved changes</span>  ·  editing, 2 lines'],
    [{ mode: "edit", content: undefined }, '<span class="ok">Saved</span>  ·  editing, 1 lines'],
    // the editor's own count is newer than the record's text, which follows typing later
    [{ mode: "edit", dirty: true, editorText: "x\ny", editLines: 7 }, '<span class="warn">Unsaved changes</span>  ·  editing, 7 lines'],
  ];
  for (const [over, want] of cases) assert.equal(statusRightHtml(tab(over)), want, JSON.stringify(over));
  assert.equal(lineCount(tab({ editorText: "" })), 1);
});

test("crumbs escape the folder and name", () => {
  assert.equal(crumbsHtml(null), "");
  assert.equal(crumbsHtml(tab({ dir: "/x/<y>" })), "/x/&lt;y&gt; ▸ <b>a&amp;b.md</b>");
  assert.equal(crumbsHtml(tab({ dirty: true })), '/home/user/docs ▸ <b>a&amp;b.md</b> <span class="dirty">● unsaved</span>');
});

test("toolbar buttons follow the active tab", () => {
  const none = toolbarShown(null);
  assert.equal(Object.values(none).some(Boolean), false);
  const md = toolbarShown(tab());
  assert.equal(Object.values(md).every(Boolean), true);
  for (const kind of ["other", "audio", "video"]) {
    const s = toolbarShown(tab({ kind, editable: false }));
    assert.equal(s["btn-print"], false, kind);
    assert.equal(s["btn-edit"], false, kind);
    assert.equal(s["btn-find"], true, kind);
  }
  assert.equal(toolbarShown(tab({ kind: "pdf", editable: false }))["btn-print"], true);
});

test("catalogue lookups and kind icons", () => {
  fillCatalogue({
    types: [
      { ext: ".md", kind: "md", label: "Markdown", category: "Documents" },
      { ext: ".json", kind: "text", label: "JSON", category: "Code", lang: "json" },
      { bogus: true },
    ],
  });
  assert.equal(kindOfName("/a/b/Notes.MD"), "md");
  assert.equal(kindOfName("/a/b/data.json"), "text");
  assert.equal(kindOfName("/a/b/archive.zip"), "other");
  assert.equal(kindOfName("/a/b/noext"), "other");
  assert.equal(langOf("x.JSON"), "json");
  assert.equal(langOf("x.md"), "");
  fillCatalogue(undefined); // a failed lkTypes leaves it empty
  assert.equal(kindOfName("/a/b/Notes.md"), "other");
  assert.equal(iconOf("image"), "\u{1F5BC}\uFE0F");
  assert.equal(iconOf("nonsense"), ICON.other);
  assert.equal(iconOf("toString"), ICON.other);
});
