import { test } from "node:test";
import assert from "node:assert/strict";
import { callHost, errText } from "../../ui/src/ui/host.js";

test("callHost calls the global function with its arguments", async () => {
  globalThis.lkTestEcho = async (...a) => a;
  try {
    assert.deepEqual(await callHost("lkTestEcho", 1, "x", [2]), [1, "x", [2]]);
  } finally {
    delete globalThis.lkTestEcho;
  }
});

test("callHost rejects for a missing function and for a throwing one", async () => {
  await assert.rejects(callHost("lkNoSuchThing"), (e) => errText(e) === "lkNoSuchThing is not available");
  globalThis.lkTestThrow = () => {
    throw "boom";
  };
  try {
    await assert.rejects(callHost("lkTestThrow"), (e) => errText(e) === "boom");
  } finally {
    delete globalThis.lkTestThrow;
  }
});

test("errText reads the message or the bare rejection", () => {
  assert.equal(errText("file not found: /a.md"), "file not found: /a.md");
  assert.equal(errText(new Error("lkX is not available")), "lkX is not available");
  assert.equal(errText({ message: "m" }), "m");
  assert.equal(errText({}), "[object Object]");
  assert.equal(errText(null), "null");
});
