import { test } from "node:test";
import assert from "node:assert/strict";
import { linkTarget } from "../../ui/src/core/links.js";

test("each address goes where its kind says", () => {
  const cases = [
    ["", null],
    [null, null],
    ["#intro", { kind: "anchor", id: "intro" }],
    ["#v1.2:notes", { kind: "anchor", id: "v1.2:notes" }],
    ["#caf%C3%A9", { kind: "anchor", id: "café" }],
    ["#bad%E0", { kind: "anchor", id: "bad%E0" }],
    ["#", { kind: "anchor", id: "" }],
    ["file:///home/u/docs/plan%20b.md", { kind: "file", path: "/home/u/docs/plan b.md", id: "" }],
    ["FILE:///home/u/a.md#part-2", { kind: "file", path: "/home/u/a.md", id: "part-2" }],
    ["file://localhost/home/u/a.md#x%2Ey", { kind: "file", path: "/home/u/a.md", id: "x.y" }],
    ["file:///home/u/Back%5Cslash.md", { kind: "file", path: "/home/u/Back\\slash.md", id: "" }],
    ["file://server/share/a.md", { kind: "refused", error: "not a local file URL: file://server/share/a.md" }],
    ["https://example.com/a#b", { kind: "external", address: "https://example.com/a#b" }],
    ["mailto:someone@example.com", { kind: "external", address: "mailto:someone@example.com" }],
    ["tel:+123", { kind: "external", address: "tel:+123" }],
    ["notes/other.md", { kind: "external", address: "notes/other.md" }],
  ];
  for (const [href, want] of cases) assert.deepEqual(linkTarget(href), want, String(href));
});
