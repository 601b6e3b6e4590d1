// Static checks of the page's files: the ids the script looks up exist, and
// the document carries no inline script or handler that the policy would block.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const ui = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "ui");
const html = readFileSync(join(ui, "index.html"), "utf8");
const sources = readdirSync(join(ui, "src"), { recursive: true })
  .filter((f) => f.endsWith(".js"))
  .map((f) => [f, readFileSync(join(ui, "src", f), "utf8")]);

test("every id the script looks up is in index.html", () => {
  const ids = new Set([...html.matchAll(/\bid="([^"]+)"/g)].map((m) => m[1]));
  const missing = [];
  for (const [file, text] of sources) {
    for (const m of text.matchAll(/byId\("([^"]+)"\)/g)) {
      if (!ids.has(m[1])) missing.push(`${file}: ${m[1]}`);
    }
  }
  assert.deepEqual(missing, []);
});

test("no inline script, event-handler attribute or javascript: address", () => {
  for (const m of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)) {
    assert.match(m[1], /\bsrc="/, "every script is a file");
    assert.equal(m[2].trim(), "", "no inline script");
  }
  assert.doesNotMatch(html, /<[^>]*\son[a-z]+\s*=/i);
  assert.doesNotMatch(html, /javascript:/i);
});

test("the policy forbids inline script and plugins", () => {
  const m = /<meta http-equiv="Content-Security-Policy" content="([^"]+)">/.exec(html);
  assert.ok(m, "policy present");
  const directives = Object.fromEntries(
    m[1].split(";").map((d) => d.trim().split(/\s+/)).filter((d) => d[0]).map(([name, ...values]) => [name, values]),
  );
  assert.ok(directives["script-src"], "script-src set");
  for (const bad of ["'unsafe-inline'", "'unsafe-eval'", "data:", "blob:", "*"]) {
    assert.equal(directives["script-src"].includes(bad), false, `script-src without ${bad}`);
  }
  assert.deepEqual(directives["object-src"], ["'none'"]);
  assert.deepEqual(directives["default-src"], ["'none'"]);
  // what the panes need, through the host's door only: the web process reads no file itself
  for (const name of ["frame-src", "img-src", "media-src", "font-src"]) {
    assert.ok(directives[name].includes("folioquill-doc:"), `${name} allows folioquill-doc:`);
  }
  for (const [name, values] of Object.entries(directives)) {
    assert.equal(values.some((v) => /^file:/i.test(v)), false, `${name} allows no file: address`);
  }
});

test("stylesheets in order and scripts at the end of the body", () => {
  const links = [...html.matchAll(/<link rel="stylesheet" href="([^"]+)">/g)].map((m) => m[1]);
  assert.deepEqual(links, ["style.css", "doc.css"]);
  const scripts = [...html.matchAll(/<script src="([^"]+)"><\/script>/g)].map((m) => m[1]);
  // the colouring library is loaded by the page when a view needs it
  assert.deepEqual(scripts, ["app.js"]);
  assert.ok(html.indexOf('src="app.js"') > html.indexOf('id="toast"'));
});
