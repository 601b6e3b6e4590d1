import { test } from "node:test";
import assert from "node:assert/strict";
import { firstBlocks } from "../../ui/src/core/firstscreen.js";

test("the first blocks reach the limit, and a small rest goes in with them", () => {
  const cases = [
    // lengths, limit, blocks first, why
    [[], 10, 0, "no blocks"],
    [[3, 3, 3], 10, 3, "a short document at once"],
    [[4, 4, 4, 4, 4, 4, 4, 4], 10, 3, "until the limit is reached"],
    [[10, 50, 50], 10, 1, "one block reaching the limit"],
    [[50, 1, 1], 10, 3, "a rest under the limit goes in too"],
    [[4, 4, 4, 4, 4], 10, 5, "a rest of 8 is under the limit"],
    [[0, 0, 20, 20], 10, 3, "empty blocks count as nothing"],
  ];
  for (const [lengths, limit, want, why] of cases) assert.equal(firstBlocks(lengths, limit), want, why);
});

test("every block is placed once, in either step", () => {
  for (let round = 0; round < 200; round++) {
    const lengths = Array.from({ length: Math.floor(Math.random() * 40) }, () => Math.floor(Math.random() * 3000));
    const k = firstBlocks(lengths);
    assert.ok(k >= 0 && k <= lengths.length);
    if (lengths.length) assert.ok(k >= 1, "at least one block first");
    const first = lengths.slice(0, k).reduce((a, b) => a + b, 0);
    const rest = lengths.slice(k).reduce((a, b) => a + b, 0);
    if (k < lengths.length) assert.ok(first >= 8000 && rest >= 8000, JSON.stringify(lengths));
  }
});
