import { test } from "node:test";
import assert from "node:assert/strict";
import { createStartAnswers, startAnswersFor } from "../../ui/src/core/start_answers.js";

const sent = () => [
  { name: "lkArgs", args: [], json: '{"files":["/d/a.md"],"folder":"","types":false}' },
  { name: "lkLoad", args: ["/d/a.md"], json: '{"path":"/d/a.md","kind":"md"}' },
  { name: "lkList", args: ["/d", false], json: "[]" },
];

test("a kept answer serves exactly its own call, once", () => {
  const kept = createStartAnswers(sent());
  const cases = [
    // name, args, want (undefined: the host is asked)
    ["lkLoad", ["/d/b.md"], undefined],
    ["lkLoad", ["/d/a.md", true], undefined],
    ["lkList", ["/d", true], undefined],
    ["lkList", ["/d"], undefined],
    ["lkLoad", ["/d/a.md"], { path: "/d/a.md", kind: "md" }],
    ["lkLoad", ["/d/a.md"], undefined], // used up: a file opened again is read again
    ["lkArgs", [], { files: ["/d/a.md"], folder: "", types: false }],
    ["lkList", ["/d", false], []],
    ["lkStateGet", [], undefined],
  ];
  for (const [name, args, want] of cases) {
    const got = kept.take(name, args);
    assert.deepEqual(got ? got.value : undefined, want, `${name} ${JSON.stringify(args)}`);
  }
  assert.equal(kept.size, 0);
});

test("malformed answers are skipped, the well-formed ones kept", () => {
  const list = [
    null,
    "lkArgs",
    { name: "lkArgs", args: "x", json: "{}" },
    { name: "lkInfo", args: [], json: { version: "1" } },
    { name: 7, args: [], json: "{}" },
    { name: "lkTypes", args: [], json: "{not json" },
    { name: "lkStateGet", args: [], json: '{"__proto__":{"polluted":1},"tabs":[]}' },
  ];
  const kept = createStartAnswers(list);
  assert.equal(kept.take("lkArgs", []), null);
  assert.equal(kept.take("lkInfo", []), null);
  assert.equal(kept.take("lkTypes", []), null, "text that is not JSON: the host is asked instead");
  const state = kept.take("lkStateGet", []).value;
  assert.deepEqual(state.tabs, []);
  assert.equal({}.polluted, undefined, "a stored key named __proto__ stays data");
  for (const none of [undefined, null, {}, "x"]) assert.equal(createStartAnswers(none).size, 0);
});

test("a reloaded page asks the host afresh", () => {
  assert.equal(startAnswersFor(sent(), "").size, 3);
  for (const hash of ["#crashed", "#x"]) assert.equal(startAnswersFor(sent(), hash).size, 0, hash);
});
