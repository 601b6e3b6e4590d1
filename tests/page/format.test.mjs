import { test } from "node:test";
import assert from "node:assert/strict";
import { esc, fmtSize, fmtTime, debounce } from "../../ui/src/core/format.js";

test("esc replaces the four markup characters", () => {
  assert.equal(esc(`<a href="x">Tom & "Jerry"</a>`), "&lt;a href=&quot;x&quot;&gt;Tom &amp; &quot;Jerry&quot;&lt;/a&gt;");
  assert.equal(esc("&amp;"), "&amp;amp;");
  assert.equal(esc("it's"), "it's");
  assert.equal(esc(undefined), "");
  assert.equal(esc(42), "42");
});

test("fmtSize switches units at 1024 and 1048576", () => {
  const cases = [
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.00 MB"],
    [8 * 1048576 + 5242, "8.00 MB"],
    [8 * 1048576 + 5243, "8.01 MB"],
    [undefined, "0 B"],
  ];
  for (const [n, want] of cases) assert.equal(fmtSize(n), want, String(n));
});

test("fmtTime gives the local text of valid dates and empty text otherwise", () => {
  for (const bad of ["", "not a date", null, undefined]) assert.equal(fmtTime(bad), "", String(bad));
  const want = new Date("2024-03-05T13:07:09.123Z").toLocaleString();
  // the host writes up to nine fractional digits
  assert.equal(fmtTime("2024-03-05T13:07:09.123456789Z"), want);
  assert.equal(fmtTime("2024-03-05T13:07:09.1234567Z"), want);
  assert.equal(fmtTime("2024-03-05T13:07:09Z"), new Date("2024-03-05T13:07:09Z").toLocaleString());
});

test("debounce calls once with the last arguments after quiet", async (t) => {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  const calls = [];
  const d = debounce((...a) => calls.push(a), 400);
  d(1);
  t.mock.timers.tick(399);
  d(2, "b");
  t.mock.timers.tick(399);
  assert.deepEqual(calls, []);
  t.mock.timers.tick(1);
  assert.deepEqual(calls, [[2, "b"]]);
  t.mock.timers.tick(1000);
  assert.equal(calls.length, 1);
});

test("debounce cancel drops and flush runs the pending call", async (t) => {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  const calls = [];
  const d = debounce((x) => calls.push(x), 100);
  d("a");
  d.cancel();
  t.mock.timers.tick(200);
  assert.deepEqual(calls, []);
  d("b");
  d.flush();
  assert.deepEqual(calls, ["b"]);
  t.mock.timers.tick(200);
  assert.deepEqual(calls, ["b"]);
  assert.equal(d.flush(), undefined); // nothing pending
});
