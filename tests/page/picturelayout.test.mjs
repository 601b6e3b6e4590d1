import { test } from "node:test";
import assert from "node:assert/strict";
import {
  fitScale, stageSizes, zoomed, zoomLabel, middleFractions, scrollForFractions, stepTarget, positionText,
  dimensionsText, nextRotation,
  needsFull,
} from "../../ui/src/core/picturelayout.js";

test("fit leaves 12 px on every side, never enlarges, swaps a turned extent", () => {
  const cases = [
    // stage w, h, natural w, h, rotation, scale
    [1024, 768, 400, 300, 0, 1],
    [1024, 768, 4000, 3000, 0, Math.min(1000 / 4000, 744 / 3000)],
    [1024, 768, 4000, 3000, 90, Math.min(1000 / 3000, 744 / 4000)],
    [1024, 768, 4000, 3000, 270, Math.min(1000 / 3000, 744 / 4000)],
    [0, 0, 4000, 3000, 0, 1],
  ];
  for (const [sw, sh, w, h, rot, want] of cases) assert.equal(fitScale(sw, sh, w, h, rot), want, `${w}x${h}@${rot}`);
});

test("the box holds the turned extent; sizes are rounded and at least 1", () => {
  assert.deepEqual(stageSizes(4000, 3000, 0.25, 0), { w: 1000, h: 750, boxW: 1000, boxH: 750 });
  assert.deepEqual(stageSizes(4000, 3000, 0.25, 90), { w: 1000, h: 750, boxW: 750, boxH: 1000 });
  assert.deepEqual(stageSizes(10, 10, 0.05, 0), { w: 1, h: 1, boxW: 1, boxH: 1 });
  let rot = 0;
  for (let i = 0; i < 4; i++) rot = nextRotation(rot);
  assert.equal(rot, 0);
});

test("zoom stays between 5 % and 2000 %", () => {
  assert.equal(zoomed(19, 1.25), 20);
  assert.equal(zoomed(0.06, 1 / 1.25), 0.05);
  assert.equal(zoomLabel(zoomed(1, 1.25)), "125%");
  assert.equal(zoomLabel(0.05), "5%");
});

test("zooming keeps the middle of the view in place", () => {
  const before = { scrollLeft: 300, scrollTop: 100, clientWidth: 800, clientHeight: 600, scrollWidth: 2000, scrollHeight: 1000 };
  const f = middleFractions(before);
  assert.deepEqual(f, { fx: 0.35, fy: 0.4 });
  // twice the size: the same point is at the middle again
  const after = { clientWidth: 800, clientHeight: 600, scrollWidth: 4000, scrollHeight: 2000 };
  assert.deepEqual(scrollForFractions(f, after), { left: 1000, top: 500 });
  assert.deepEqual(middleFractions({ ...before, scrollWidth: 0, scrollHeight: 0 }), { fx: 700, fy: 400 });
});

test("stepping is bounded and answers -1 when it stays", () => {
  const cases = [
    [0, 5, -1, -1],
    [0, 5, 1, 1],
    [2, 5, 1e9, 4],
    [4, 5, 1, -1],
    [3, 5, -1e9, 0],
    [0, 1, 1e9, -1],
    [-1, 5, 1, -1],
  ];
  for (const [i, n, step, want] of cases) assert.equal(stepTarget(i, n, step), want, `${i}/${n} ${step}`);
  assert.equal(positionText(2, 5), "3 of 5");
  assert.equal(positionText(0, 1), "");
  assert.equal(positionText(-1, 3), "");
});

test("megapixels from one million pixels on", () => {
  assert.equal(dimensionsText(4000, 3000), "4000 \u00d7 3000 px \u00b7 12.0 MP");
  assert.equal(dimensionsText(800, 600), "800 \u00d7 600 px");
  assert.equal(dimensionsText(1000, 1000), "1000 \u00d7 1000 px \u00b7 1.0 MP");
});

test("a stage-sized copy stays until the picture is shown larger than its pixels", () => {
  const copy = { w: 1200, h: 900 };
  const cases = [
    // shown w, h, device pixel ratio, needs the file
    [1200, 900, 1, false], // fitted: the copy's own size
    [1201, 900, 1, false], // a rounding pixel
    [800, 600, 1, false], // smaller (the window shrank)
    [1300, 975, 1, true], // zoomed in
    [1200, 1000, 1, true], // taller only
    [600, 450, 2, false], // a HiDPI screen: the copy was made in device pixels
    [700, 525, 2, true],
  ];
  for (const [w, h, ratio, want] of cases) assert.equal(needsFull(w, h, copy, ratio), want, `${w}x${h}@${ratio}`);
});
