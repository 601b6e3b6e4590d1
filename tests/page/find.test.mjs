import { test } from "node:test";
import assert from "node:assert/strict";
import {
  occurrences,
  countOcc,
  stepRange,
  wrapIndex,
  ofLabel,
  foundLabel,
  spanNear,
} from "../../ui/src/core/find.js";

test("occurrences ignore case, do not overlap and keep the text's own positions", () => {
  const cases = [
    // text, query, expected [start, end) ranges
    ["Budget budget BUDGET", "budget", [[0, 6], [7, 13], [14, 20]]],
    ["aaaa", "aa", [[0, 2], [2, 4]]],
    ["aaa", "aa", [[0, 2]]],
    ["no match here", "xyz", []],
    ["anything", "", []],
    ["a.b*c", ".b*", [[1, 4]]], // regular-expression characters are literal
    // "İ" lower-cases to two code units: positions after it still fit the text
    ["İstanbul and ISTANBUL", "stanbul", [[1, 8], [14, 21]]],
    ["xİy", "i̇", [[1, 2]]],
    ["Straße STRASSE", "straße", [[0, 6]]],
  ];
  for (const [text, query, want] of cases) {
    assert.deepEqual(occurrences(text, query), want, `${text} / ${query}`);
    for (const [a, b] of want) assert.equal(text.slice(a, b).toLowerCase().includes(query.toLowerCase()) || a + 1 === b, true);
  }
});

test("occurrences stop at the cap", () => {
  assert.equal(occurrences("ab ".repeat(100), "ab", 7).length, 7);
});

test("counting in the editor", () => {
  const cases = [
    ["The cat. THE end. the", "the", 3],
    ["aaaaa", "aa", 2],
    ["", "a", 0],
    ["abc", "", 0],
    ["x".repeat(20000), "x", 10000], // stops at 10,000
    ["(a+)(a+)", "(a+)", 2],
  ];
  for (const [text, query, want] of cases) assert.equal(countOcc(text, query), want, `${text.slice(0, 20)} / ${query}`);
  assert.equal(countOcc("x".repeat(50), "x", 10), 10);
});

test("stepping in the editor selects the next or previous occurrence and wraps", () => {
  //            0         1         2
  //            0123456789012345678901234
  const text = "Foo bar foo baz FOO";
  const cases = [
    // selection start, end, step, expected selection
    [0, 0, 1, [0, 3]], // from the caret at the start: the first
    [0, 3, 1, [8, 11]], // from the first selected: the second
    [8, 11, 1, [16, 19]],
    [16, 19, 1, [0, 3]], // wraps to the first
    [16, 19, -1, [8, 11]],
    [8, 11, -1, [0, 3]],
    [0, 3, -1, [0, 3]], // at 0 the search back looks at or before 0
    [4, 4, -1, [0, 3]],
    [1, 1, -1, [0, 3]],
    [17, 17, 1, [0, 3]], // inside the last one: wraps forward
  ];
  for (const [s, e, step, want] of cases) assert.deepEqual(stepRange(text, "foo", s, e, step), want, `${s}-${e} ${step}`);
  assert.equal(stepRange(text, "nothing", 0, 0, 1), null);
  assert.equal(stepRange(text, "", 0, 0, 1), null);
  // with no occurrence before it, stepping back wraps to the last
  assert.deepEqual(stepRange("a foo b foo", "foo", 1, 1, -1), [8, 11]);
});

test("stepping maps positions across text whose lower case is longer", () => {
  const text = "İİ foo İ foo";
  assert.deepEqual(stepRange(text, "foo", 0, 0, 1), [3, 6]);
  assert.deepEqual(stepRange(text, "foo", 3, 6, 1), [9, 12]);
  assert.deepEqual(stepRange(text, "foo", 9, 12, -1), [3, 6]);
});

test("the current mark wraps both ways", () => {
  const cases = [
    [-1, 1, 5, 0],
    [4, 1, 5, 0],
    [0, -1, 5, 4],
    [2, -1, 5, 1],
    [-1, -1, 5, 3],
    [0, 1, 1, 0],
    [3, 1, 0, -1],
  ];
  for (const [i, step, n, want] of cases) assert.equal(wrapIndex(i, step, n), want, `${i} ${step} ${n}`);
});

test("labels", () => {
  assert.equal(ofLabel(0, 12), "1 of 12");
  assert.equal(foundLabel(3), "3 found");
  assert.equal(foundLabel(0), "No matches");
});

test("the matches near the screen are found from any starting point, the same as by looking at each", () => {
  // boxes of lines 20 high, several matches on some lines
  const lines = [0, 0, 1, 3, 3, 3, 4, 8, 9, 9, 10, 15, 15, 15, 15, 16, 30];
  const boxes = lines.map((l) => ({ top: l * 20, bottom: l * 20 + 18 }));
  const bands = [
    // top, bottom
    [60, 100], // lines 3 to 5
    [-100, 10], // above the first and reaching into it
    [19, 19], // the gap between two lines
    [0, 10000], // everything
    [700, 800], // below the last
    [-50, -10], // above the first
    [165, 165], // on one line only
  ];
  for (const n of [0, 1, 2, boxes.length]) {
    const box = (i) => {
      assert.ok(i >= 0 && i < n, `box ${i} of ${n} asked for`);
      return boxes[i];
    };
    for (const [top, bottom] of bands) {
      const want = [];
      for (let i = 0; i < n; i++) if (boxes[i].bottom >= top && boxes[i].top <= bottom) want.push(i);
      const expected = want.length ? [want[0], want[want.length - 1] + 1] : null;
      for (let near = -1; near <= n; near++) {
        const [a, b] = spanNear(n, box, top, bottom, near);
        if (expected) assert.deepEqual([a, b], expected, `n ${n} band ${top}-${bottom} near ${near}`);
        else assert.equal(a, b, `n ${n} band ${top}-${bottom} near ${near}: empty`);
      }
    }
  }
});
