import { test } from "node:test";
import assert from "node:assert/strict";
import { norm, same, base, dirOf, joinPath, extOfName, sepOf } from "../../ui/src/core/paths.js";

test("norm keeps POSIX paths and turns Windows slashes", () => {
  const cases = [
    [undefined, ""],
    [null, ""],
    ["", ""],
    ["/home/user/docs/plan.md", "/home/user/docs/plan.md"],
    ["/home/user/a\\b.md", "/home/user/a\\b.md"], // a backslash is part of a Linux name
    ["C:/docs/plan.md", "C:\\docs\\plan.md"],
    ["C:\\docs/sub\\plan.md", "C:\\docs\\sub\\plan.md"],
  ];
  for (const [input, want] of cases) assert.equal(norm(input), want, String(input));
});

test("same compares POSIX paths with case, Windows paths without", () => {
  const cases = [
    ["/home/user/Plan.md", "/home/user/Plan.md", true],
    ["/home/user/Plan.md", "/home/user/plan.md", false],
    ["/home/user/a/b.md", "/home/user/a\\b.md", false],
    ["C:\\Docs\\Plan.md", "c:/docs/plan.md", true],
    ["C:\\docs\\a.md", "C:\\docs\\b.md", false],
    ["/x", "\\x", false],
    ["", undefined, true],
  ];
  for (const [a, b, want] of cases) assert.equal(same(a, b), want, `${a} vs ${b}`);
});

test("base and dirOf in both forms", () => {
  const cases = [
    // path, base, dirOf
    ["/home/user/docs/plan.md", "plan.md", "/home/user/docs"],
    ["/plan.md", "plan.md", "/"],
    ["/", "", "/"],
    ["/home/user/docs/", "", "/home/user/docs"],
    ["/home/user/we\\ird.md", "we\\ird.md", "/home/user"],
    ["C:\\docs\\plan.md", "plan.md", "C:\\docs"],
    ["C:/docs/plan.md", "plan.md", "C:\\docs"],
    ["C:\\plan.md", "plan.md", "C:"],
    ["\\plan.md", "plan.md", "\\plan.md"],
    ["plan.md", "plan.md", "plan.md"],
  ];
  for (const [p, b, d] of cases) {
    assert.equal(base(p), b, `base ${p}`);
    assert.equal(dirOf(p), d, `dirOf ${p}`);
  }
});

test("joinPath uses the folder's own separator", () => {
  assert.equal(joinPath("/home/user", "Untitled.md"), "/home/user/Untitled.md");
  assert.equal(joinPath("/", "Untitled.md"), "/Untitled.md");
  assert.equal(joinPath("C:\\docs", "Untitled.md"), "C:\\docs\\Untitled.md");
  assert.equal(joinPath("", "Untitled.md"), "Untitled.md");
  assert.equal(sepOf("/a"), "/");
  assert.equal(sepOf("C:/a"), "\\");
});

test("extOfName takes the last extension of letters or digits", () => {
  const cases = [
    ["notes.MD", ".md"],
    ["archive.tar.gz", ".gz"],
    ["Makefile", ""],
    ["odd.ext-", ""],
    [".bashrc", ".bashrc"],
    ["photo.JPEG", ".jpeg"],
    ["", ""],
  ];
  for (const [name, want] of cases) assert.equal(extOfName(name), want, name);
});
