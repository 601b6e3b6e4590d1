import { test } from "node:test";
import assert from "node:assert/strict";
import { treeKey, revealChain, emptyListText, listedFolder } from "../../ui/src/core/tree.js";

test("tree keys ignore case for Windows paths only", () => {
  assert.equal(treeKey("/Home/A.md"), "/Home/A.md");
  assert.equal(treeKey("C:/Docs/A.md"), "c:\\docs\\a.md");
  assert.equal(treeKey("C:\\DOCS\\a.md"), treeKey("c:/docs/A.MD"));
});

test("revealing a file opens the folders between the tree's folder and the file", () => {
  const cases = [
    // folder, file, folders to open (null: not in the tree)
    ["/home/u/docs", "/home/u/docs/a.md", []],
    ["/home/u/docs", "/home/u/docs/x/y/a.md", ["/home/u/docs/x", "/home/u/docs/x/y"]],
    ["/home/u/docs/", "/home/u/docs/x/a.md", ["/home/u/docs/x"]],
    ["/", "/etc/x/a.conf", ["/etc", "/etc/x"]],
    ["/home/u/docs", "/home/u/docs2/a.md", null], // a name that only starts the same
    ["/home/u/docs", "/home/u/Docs/a.md", null],
    ["/home/u/docs", "/home/u/docs", null],
    ["C:\\Docs", "c:/docs/Sub/a.md", ["C:\\Docs\\Sub"]],
    ["", "/a.md", null],
    [undefined, "/a.md", null],
  ];
  for (const [folder, file, want] of cases) assert.deepEqual(revealChain(folder, file), want, `${folder} ${file}`);
});

test("listing texts and the folder a listing names", () => {
  assert.equal(emptyListText(true), "Empty folder");
  assert.equal(emptyListText(false), "No documents here");
  assert.equal(listedFolder({ dir: "/real/docs" }, "/link/docs"), "/real/docs");
  for (const bad of [null, {}, { dir: "" }, { dir: 5 }]) assert.equal(listedFolder(bad, "C:/docs"), "C:\\docs", JSON.stringify(bad));
});
