import { test } from "node:test";
import assert from "node:assert/strict";
import { usesScripts, gutterText, htmlMode } from "../../ui/src/core/html.js";

test("a script tag in any case, followed by white space or >, offers the browser", () => {
  const cases = [
    ["<p>hi</p>", false],
    ["<script>x()</script>", true],
    ["<SCRIPT src=a.js></SCRIPT>", true],
    ["<Script\ntype=module>", true],
    ["<scripts>", false],
    ["<noscript>", false],
    ["text about <script", false],
  ];
  for (const [text, want] of cases) assert.equal(usesScripts(text), want, text);
});

test("the gutter numbers every line-feed-separated line", () => {
  assert.equal(gutterText(""), "1");
  assert.equal(gutterText("a"), "1");
  assert.equal(gutterText("a\nb\n"), "1\n2\n3");
  assert.equal(gutterText("a\r\nb"), "1\n2");
  assert.equal(gutterText("x\n".repeat(9999)).split("\n").length, 10000);
});

test("the HTML view mode is split unless a known mode is stored", () => {
  for (const [stored, want] of [[undefined, "split"], ["raw", "raw"], ["pretty", "pretty"], ["split", "split"], ["wide", "split"], [3, "split"]]) {
    assert.equal(htmlMode({ htmlView: stored }), want, String(stored));
  }
});
