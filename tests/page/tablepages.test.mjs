import { test } from "node:test";
import assert from "node:assert/strict";
import { PRINT_PAGE, PT_PER_PX, planTable, rowBlocks } from "../../ui/src/core/tablepages.js";

const rows = (n, height = 10) => Array.from({ length: n }, () => height);
// runs as "start-end" with a mark: ^ starts a page, ! taller than a page
const shape = (runs) => runs && runs.map((r) => `${r.fresh ? "^" : ""}${r.start}-${r.end}${r.tall ? "!" : ""}`).join(" ");

test("the printed page is A4's content box in the engine's print pixels", () => {
  // 178 x 259 mm at 0.8 pt per CSS pixel
  assert.ok(Math.abs(PRINT_PAGE.width * PT_PER_PX - 504.57) < 0.01);
  assert.ok(Math.abs(PRINT_PAGE.height * PT_PER_PX - 734.17) < 0.01);
});

test("tables are cut into pieces that fit their pages, each with the head", () => {
  const cases = [
    // what, table, want runs, want end
    ["fits where it starts", { top: 0, head: 10, rows: rows(9), page: 100 }, null, 100],
    ["fits exactly lower on the page", { top: 250, head: 10, rows: rows(4), page: 100 }, null, 300],
    ["no body rows", { top: 95, head: 10, rows: [], page: 100 }, null, 105],
    ["a head that fills a page", { top: 0, head: 100, rows: rows(30), page: 100 }, null, 400],
    ["a head taller than a page", { top: 0, head: 150, rows: rows(3), page: 100 }, null, 180],
    ["three pages, exact fits", { top: 0, head: 10, rows: rows(27), page: 100 }, "0-9 ^9-18 ^18-27", 300],
    ["one row too many", { top: 0, head: 10, rows: rows(10), page: 100 }, "0-9 ^9-10", 120],
    ["starts low: the rest of the page first", { top: 170, head: 10, rows: rows(12), page: 100 }, "0-2 ^2-11 ^11-12", 320],
    ["not even one row fits: the next page", { top: 185, head: 10, rows: rows(12), page: 100 }, "^0-9 ^9-12", 340],
    ["a row taller than a page alone", { top: 0, head: 10, rows: [10, 10, 150, 10], page: 100 }, "0-2 ^2-3! 3-4", 280],
    ["a row taller than a page first", { top: 0, head: 10, rows: [150, 10], page: 100 }, "0-1! 1-2", 180],
    ["a row that fills a page with the head", { top: 0, head: 10, rows: [10, 90, 10], page: 100 }, "0-1 ^1-2 ^2-3", 220],
    ["rows of fractions add up to the page", { top: 0, head: 0.1, rows: rows(20, 0.1 + 0.2), page: 3.1 }, "0-10 ^10-20", 6.2],
  ];
  for (const [what, table, want, end] of cases) {
    const plan = planTable(table);
    assert.equal(shape(plan.runs), want, what);
    assert.ok(Math.abs(plan.end - end) < 1e-9, `${what}: ends at ${plan.end}`);
  }
});

test("the slack is kept free on every page", () => {
  const cases = [
    [0, "0-9 ^9-18"],
    [5, "0-8 ^8-16 ^16-18"],
    [15, "0-7 ^7-14 ^14-18"],
    [80, Array.from({ length: 18 }, (_, i) => `${i ? "^" : ""}${i}-${i + 1}`).join(" ")], // a row a page
    [85, Array.from({ length: 18 }, (_, i) => `${i ? "^" : ""}${i}-${i + 1}!`).join(" ")], // too close to call: may break
    [90, null], // the head and the slack fill the page: nothing to gain
  ];
  for (const [slack, want] of cases) {
    assert.equal(shape(planTable({ top: 0, head: 10, rows: rows(18), page: 100, slack }).runs), want, `slack ${slack}`);
  }
});

test("every piece but a tall one fits its page and every row is printed once, in order", () => {
  let seed = 7;
  const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  for (let n = 0; n < 200; n++) {
    const page = 900;
    const table = {
      top: random() * 3000,
      head: 5 + random() * 60,
      rows: Array.from({ length: Math.floor(random() * 120) }, () => 10 + (random() < 0.05 ? random() * 1200 : random() * 80)),
      page,
      slack: 24,
    };
    const { runs } = planTable(table);
    if (!runs) continue;
    let next = 0;
    let pos = table.top;
    for (const run of runs) {
      assert.equal(run.start, next);
      assert.ok(run.end > run.start);
      next = run.end;
      if (run.fresh) pos = (Math.floor(pos / page) + 1) * page;
      const height = table.head + table.rows.slice(run.start, run.end).reduce((a, b) => a + b, 0);
      if (!run.tall) {
        const before = pos - Math.floor(pos / page) * page;
        assert.ok(before + height + table.slack <= page + 1e-6, `case ${n}: a piece crosses its page`);
      } else {
        assert.equal(run.end - run.start, 1);
        assert.ok(table.head + table.rows[run.start] + table.slack > page);
      }
      pos += height;
    }
    assert.equal(next, table.rows.length);
  }
});

test("rows joined by cells that span rows are never cut apart", () => {
  const cases = [
    ["no rows", [], []],
    ["plain rows", [[1, 1], [1, 1], [1]], [[0, 1], [1, 2], [2, 3]]],
    ["a span of two", [[2, 1], [1], [1, 1]], [[0, 2], [2, 3]]],
    ["spans overlapping in a chain", [[1, 2], [3], [1], [1], [1]], [[0, 4], [4, 5]]],
    ["a span past the last row", [[1], [5]], [[0, 1], [1, 2]]],
    ["a span of 0 reaches the end", [[1], [0, 1], [1], [1]], [[0, 1], [1, 4]]],
    ["rows without cells", [[], [2], []], [[0, 1], [1, 3]]],
  ];
  for (const [what, spans, want] of cases) assert.deepEqual(rowBlocks(spans), want, what);
});
