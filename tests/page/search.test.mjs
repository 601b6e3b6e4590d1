import { test } from "node:test";
import assert from "node:assert/strict";
import { relPath, markFirst, nothingFound, searchRows } from "../../ui/src/core/search.js";

test("paths relative to the searched folder", () => {
  const cases = [
    ["/home/u/docs", "/home/u/docs/a.md", "a.md"],
    ["/home/u/docs", "/home/u/docs/sub/deep/b.txt", "sub/deep/b.txt"],
    ["/home/u/docs/", "/home/u/docs/sub/b.txt", "sub/b.txt"],
    ["/", "/etc/hosts.txt", "etc/hosts.txt"],
    ["/home/u/docs", "/home/u/docs2/a.md", "/home/u/docs2/a.md"], // only starts the same
    ["/home/u/Docs", "/home/u/docs/a.md", "/home/u/docs/a.md"], // POSIX keeps case
    ["/home/u/docs", "/home/u/docs/Back\\slash.md", "Back\\slash.md"],
    ["C:\\Docs", "c:/docs/Sub/a.md", "Sub\\a.md"],
    ["", "/x/a.md", "/x/a.md"],
  ];
  for (const [folder, path, want] of cases) assert.equal(relPath(folder, path), want, `${folder} ${path}`);
});

test("the first occurrence is marked and everything is escaped", () => {
  const cases = [
    ["The Budget and the budget", "budget", "The <mark>Budget</mark> and the budget"],
    ["<b>budget</b> & co", "budget", "&lt;b&gt;<mark>budget</mark>&lt;/b&gt; &amp; co"],
    ['say "<x>"', "<x>", 'say &quot;<mark>&lt;x&gt;</mark>&quot;'],
    ["…no match…", "zz", "…no match…"],
    ["a(b)c", "(B)", "a<mark>(b)</mark>c"],
    ["İstanbul İzmir", "zmir", "İstanbul İ<mark>zmir</mark>"], // positions after a letter that grows
  ];
  for (const [text, query, want] of cases) assert.equal(markFirst(text, query), want, text);
});

test("an answer becomes groups with counts, then its notes", () => {
  const folder = "/home/u/docs";
  const answer = {
    files: [{ path: "/home/u/docs/Budget-2024.md", name: "Budget-2024.md" }],
    hits: [
      { path: "/home/u/docs/Budget-2024.md", name: "Budget-2024.md", line: 3, text: "the budget <draft>" },
      { path: "/home/u/docs/sub/n.txt", name: "n.txt", line: 12, text: "BUDGET" },
    ],
    truncated: true,
  };
  assert.deepEqual(searchRows(answer, "budget", folder), {
    groups: [
      { title: "File names (1)", hits: [{ path: "/home/u/docs/Budget-2024.md", label: "Budget-2024.md" }] },
      {
        title: "Text matches (2)",
        hits: [
          { path: "/home/u/docs/Budget-2024.md", label: "Budget-2024.md:3", html: "the <mark>budget</mark> &lt;draft&gt;" },
          { path: "/home/u/docs/sub/n.txt", label: "sub/n.txt:12", html: "<mark>BUDGET</mark>" },
        ],
      },
    ],
    notes: ["Showing the first 2 matches; narrow the search."],
  });
});

test("an empty answer says where nothing was found", () => {
  const cases = [
    [{ files: [], hits: [], truncated: false }, "zq", "/home/u/notes", ['Nothing found for "zq" in notes']],
    [{ files: [], hits: [] }, "zq", "/", ['Nothing found for "zq" in /']],
    [{ files: null, hits: undefined }, "ab", "/home/u/x", ['Nothing found for "ab" in x']],
    [{ files: [], hits: [], truncated: true }, "ab", "/d", ['Nothing found for "ab" in d', "Showing the first 0 matches; narrow the search."]],
  ];
  for (const [answer, query, folder, want] of cases) {
    const rows = searchRows(answer, query, folder);
    assert.deepEqual(rows.groups, []);
    assert.deepEqual(rows.notes, want);
  }
  assert.equal(nothingFound("a<b", "/home/u/x"), 'Nothing found for "a<b" in x');
});
