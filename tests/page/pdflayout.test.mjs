import { test } from "node:test";
import assert from "node:assert/strict";
import {
  ZOOMS, fitZoom, stepZoom, pageBox, pictureWidth, printWidth, pageAddress, wordPlace, picturesToDrop, anchorAt, textRuns,
} from "../../ui/src/core/pdflayout.js";

test("fit width: the widest page fills the width less a 12 px gap each side, within the zoom levels", () => {
  const cases = [
    [[[612, 792]], 840, (840 - 24) / 816],
    [[[300, 400], [600, 400]], 824, 1], // the widest page decides
    [[[612, 792]], 10, ZOOMS[0]], // a very narrow pane keeps the smallest zoom
    [[[10, 10]], 5000, 5], // tiny pages do not grow without end
    [[], 800, 1],
    [[[612, 792]], 0, 1], // a hidden pane
  ];
  for (const [pages, width, want] of cases) assert.ok(Math.abs(fitZoom(pages, width) - want) < 1e-9, `${width}`);
});

test("zoom steps move to the next level and stop at the ends", () => {
  const cases = [
    [1, 1, 1.1], [1, -1, 0.9], [1.03, 1, 1.1], [1.03, -1, 1], [5, 1, 5], [0.25, -1, 0.25], [0.1, 1, 0.25], [9, -1, 5],
  ];
  for (const [z, dir, want] of cases) assert.equal(stepZoom(z, dir), want, `${z} ${dir}`);
});

test("page boxes and picture widths follow the zoom and the screen's pixel ratio, within the host's limit", () => {
  assert.deepEqual(pageBox([612, 792], 1), { width: 816, height: 1056 });
  assert.deepEqual(pageBox([612, 792], 0.5), { width: 408, height: 528 });
  const cases = [
    [[612], 1, 1, 816], [[612], 1, 2, 1632], [[612], 0.5, 1, 408], [[612], 1, 0, 816], [[612], 5, 3, 8192], [[0.1], 0.25, 1, 1],
  ];
  for (const [page, zoom, ratio, want] of cases) assert.equal(pictureWidth(page, zoom, ratio), want);
  assert.equal(printWidth([612, 792]), 1275); // 150 dots per inch
  assert.equal(printWidth([100000, 1]), 8192);
});

test("page addresses carry the page, the width, the stamp and the whole path", () => {
  const url = pageAddress("folioquill-pdf://k/", "/home/u/a b/#1 & 100%.pdf", 3, 900, "2024-05-01 10:00");
  assert.equal(
    url,
    "folioquill-pdf://k/page?n=3&w=900&m=2024-05-01%2010%3A00&path=%2Fhome%2Fu%2Fa%20b%2F%231%20%26%20100%25.pdf",
  );
  const q = new URL(url.replace("folioquill-pdf://k/", "http://x/")).searchParams;
  assert.equal(q.get("path"), "/home/u/a b/#1 & 100%.pdf");
  // the host builds the first page's address for the start the same way, to the character
  assert.equal(
    pageAddress("folioquill-pdf://k/", "/home/u/a b/#1 & 100%.pdf", 1, 900, "2024-05-01 10:00"),
    "folioquill-pdf://k/page?n=1&w=900&m=2024-05-01%2010%3A00&path=%2Fhome%2Fu%2Fa%20b%2F%231%20%26%20100%25.pdf",
  );
});

test("a line's words go into runs: one per stretch of words a space apart and of one size", () => {
  const w = (x, y, width, h, text) => [x, y, width, h, text];
  const cases = [
    ["words a space apart: one run from the first word's left to the last one's right",
      [w(72, 90, 30, 12, "Hello"), w(105, 90, 20, 12, "from"), w(128, 91, 10, 11, "a")],
      [[72, 90, 66, 12, "Hello from a"]]],
    ["a wide gap (a table's next cell) starts a run",
      [w(72, 90, 30, 12, "Name"), w(300, 90, 30, 12, "Value"), w(333, 90, 10, 12, "x")],
      [[72, 90, 30, 12, "Name"], [300, 90, 43, 12, "Value x"]]],
    ["another size starts a run", [w(72, 90, 30, 12, "Big"), w(105, 95, 10, 6, "small")],
      [[72, 90, 30, 12, "Big"], [105, 95, 10, 6, "small"]]],
    ["a word far to the left (another column read after) starts a run",
      [w(300, 90, 30, 12, "right"), w(72, 90, 30, 12, "left")],
      [[300, 90, 30, 12, "right"], [72, 90, 30, 12, "left"]]],
    ["no words", [], []],
  ];
  for (const [why, line, want] of cases) assert.deepEqual(textRuns(line), want, why);
});

test("words are placed in percent of their page, sized by their box height", () => {
  assert.deepEqual(wordPlace([61.2, 79.2, 100, 12, "Hello"], [612, 792]), { left: 10, top: 10, width: 16.3399, size: 12 });
});

test("pictures far from the view go, the near ones and the most recent few stay", () => {
  const cases = [
    [[1, 2, 3, 4, 5], [4, 5], [5, 4, 3, 2, 1], 3, [1, 2]],
    [[1, 2, 3], [1], [1, 2, 3], 10, []],
    [[7, 8, 9], [], [9], 1, [7, 8]],
  ];
  for (const [loaded, near, recent, keep, want] of cases) {
    assert.deepEqual(picturesToDrop(loaded, near, recent, keep), want);
  }
});

test("the page at the view's middle anchors a zoom", () => {
  const tops = [12, 1080, 2148];
  const heights = [1056, 1056, 1056];
  assert.deepEqual(anchorAt(tops, heights, 0, 800), { index: 0, frac: (400 - 12) / 1056 });
  assert.deepEqual(anchorAt(tops, heights, 1500, 800), { index: 1, frac: (1900 - 1080) / 1056 });
  assert.deepEqual(anchorAt(tops, heights, 99999, 800), { index: 2, frac: 1 });
});
