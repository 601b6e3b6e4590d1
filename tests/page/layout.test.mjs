import { test } from "node:test";
import assert from "node:assert/strict";
import { clampSide, storedSideWidth } from "../../ui/src/core/layout.js";

test("clampSide bounds by 160 and by the larger of 200 and 70 % of the window", () => {
  const cases = [
    // width, window, applied
    [5000, 1000, 700],
    [5000, 250, 200],
    [100, 1000, 160],
    [300, 1000, 300],
    [300.6, 1000, 301],
    [699.6, 999, 699],
    [0, 1000, 160],
    [150, 100, 160],
  ];
  for (const [w, inner, want] of cases) assert.equal(clampSide(w, inner), want, `${w} in ${inner}`);
});

test("a stored width of 0, missing or no number counts as 300", () => {
  const cases = [
    [0, 300],
    [undefined, 300],
    [null, 300],
    ["", 300],
    ["wide", 300],
    [420, 420],
    ["420", 420],
  ];
  for (const [v, want] of cases) assert.equal(storedSideWidth(v), want, String(v));
});
