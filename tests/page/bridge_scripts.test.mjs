// The two scripts the host injects to carry calls: the page world's pending
// calls and the relay's protocol, run against a fake window and handler.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const source = (name) => readFileSync(new URL(`../../ui/bridge/${name}`, import.meta.url), "utf8");
// Each file is one function expression; the host appends its call.
const install = (name) => vm.runInThisContext(source(name), { filename: name });

const PAGE = "file:///home/u/.local/share/Folioquill/ui/index.html";

// A top-level window whose handler answers through the test.
function world({ href = PAGE, names = ["lkLoad", "lkSave"] } = {}) {
  const doc = new EventTarget();
  const posted = [];
  const win = {
    location: { href },
    webkit: {
      messageHandlers: {
        folioquillHost: {
          postMessage(text) {
            return new Promise((resolve, reject) => posted.push({ text, resolve, reject }));
          },
        },
      },
    },
  };
  win.top = win;
  install("page_world.js")(win, doc, names);
  install("relay_world.js")(win, doc, "folioquillHost", PAGE);
  return { win, doc, posted };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

test("a call posts its name and arguments and settles with the host's answer", async () => {
  const { win, posted } = world();
  const load = win.lkLoad("/a.md", undefined);
  const save = win.lkSave("/b.md", "text", "", true);
  assert.deepEqual(
    posted.map((p) => JSON.parse(p.text)),
    [
      { name: "lkLoad", args: ["/a.md", null] },
      { name: "lkSave", args: ["/b.md", "text", "", true] },
    ],
  );
  // answers may come in any order; each finds its own call
  posted[1].resolve('{"saved":true,"mod":"x"}');
  posted[0].reject({ message: "file not found: /a.md" });
  assert.deepEqual(await save, { saved: true, mod: "x" });
  await assert.rejects(load, (e) => e === "file not found: /a.md");
});

test("answer texts keep key order and every JSON kind", async () => {
  const { win, posted } = world();
  const cases = ['{"z":1,"a":2}', "null", "[]", '"text"', "true", "3.5"];
  const calls = cases.map(() => win.lkLoad("/x"));
  cases.forEach((c, i) => posted[i].resolve(c));
  const values = await Promise.all(calls);
  assert.deepEqual(values.map((v) => JSON.stringify(v)), cases);
  assert.deepEqual(Object.keys(values[0]), ["z", "a"]);
});

test("an answer that is not JSON rejects with a text", async () => {
  const { win, posted } = world();
  const p = win.lkLoad("/x");
  posted[0].resolve("{not json");
  await assert.rejects(p, (e) => typeof e === "string" && e.startsWith("SyntaxError"));
});

test("stray or forged answers settle nothing", async () => {
  const { win, doc, posted } = world();
  let settled = false;
  const p = win.lkLoad("/x").then(
    () => (settled = true),
    () => (settled = true),
  );
  for (const head of ["99:1", "nonsense", "", "1"]) {
    doc.dispatchEvent(new CustomEvent("fq-host-answer-id", { detail: head }));
    doc.dispatchEvent(new CustomEvent("fq-host-answer", { detail: "true" }));
  }
  // an answer without its announcement
  doc.dispatchEvent(new CustomEvent("fq-host-answer", { detail: "true" }));
  await settle();
  assert.equal(settled, false);
  posted[0].resolve("1");
  await p;
  assert.equal(settled, true);
});

test("the relay refuses calls from any document but the page", async () => {
  for (const href of [PAGE + "#crashed", PAGE]) {
    const { win, posted } = world({ href });
    win.lkLoad("/x");
    assert.equal(posted.length, 1, href);
  }
  for (const href of ["file:///tmp/evil.html", PAGE + "?x", "about:blank"]) {
    const { win, posted } = world({ href });
    win.lkLoad("/x");
    assert.equal(posted.length, 0, href);
  }
});

test("malformed call events never reach the host", () => {
  const { doc, posted } = world();
  for (const detail of ["no newline", "x\n{}", "1.5\n{}", 7, null]) {
    doc.dispatchEvent(new CustomEvent("fq-host-call", { detail }));
  }
  assert.equal(posted.length, 0);
});

test("functions are fixed globals, and nothing is installed in a child frame", () => {
  const { win } = world();
  const d = Object.getOwnPropertyDescriptor(win, "lkLoad");
  assert.equal(d.writable, false);
  assert.equal(d.configurable, false);
  assert.equal(d.enumerable, false);

  const doc = new EventTarget();
  const child = { top: {}, location: { href: PAGE }, webkit: { messageHandlers: {} } };
  install("page_world.js")(child, doc, ["lkLoad"]);
  install("relay_world.js")(child, doc, "folioquillHost", PAGE);
  assert.equal(child.lkLoad, undefined);
});
