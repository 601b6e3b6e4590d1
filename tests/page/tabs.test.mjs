import { test } from "node:test";
import assert from "node:assert/strict";
import { cycleIndex, indexAfterClose, startActiveIndex } from "../../ui/src/core/tablogic.js";

test("cycling wraps both ways and needs two tabs", () => {
  const cases = [
    // current, step, count, want
    [0, 1, 1, -1],
    [0, -1, 0, -1],
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [1, 1, 3, 2],
    [1, -1, 3, 0],
    [-1, 1, 3, 0], // nothing active yet: the first
  ];
  for (const [cur, step, n, want] of cases) assert.equal(cycleIndex(cur, step, n), want, `${cur}${step > 0 ? "+" : ""}${step} of ${n}`);
});

test("closing activates the right neighbour, else the left, else none", () => {
  const cases = [
    // closed index, tabs left, want
    [1, 2, 1], // middle of three: the one that moved into its place
    [2, 2, 1], // last of three: its left neighbour
    [0, 2, 0], // first of three: the new first
    [0, 0, -1], // the only tab
  ];
  for (const [i, left, want] of cases) assert.equal(indexAfterClose(i, left), want, `${i} with ${left} left`);
});

test("the start activates the last argument file or the stored index bounded", () => {
  const cases = [
    // opened, from args, stored active, want
    [0, true, 0, -1],
    [0, false, 2, -1],
    [3, true, 0, 2],
    [3, false, 1, 1],
    [3, false, 7, 2],
    [3, false, -4, 0],
    [3, false, "x", 0],
    [3, false, undefined, 0],
  ];
  for (const [n, args, active, want] of cases) assert.equal(startActiveIndex(n, args, active), want, JSON.stringify([n, args, active]));
});
