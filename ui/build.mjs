// Builds the seven page files into the folder given as the first argument.
import { build } from "esbuild";
import { mkdir, readFile, writeFile, copyFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
// The update site's host name, the build setting the host's feed uses too.
const updateHost = process.argv[3] || "updates.folioquill.example";
if (!out) {
  console.error("usage: node build.mjs OUTPUT_DIR [UPDATE_HOST]");
  process.exit(2);
}
const hljs = join(here, "node_modules", "@highlightjs", "cdn-assets");
const extraGrammars = ["powershell", "dart", "dos", "groovy", "properties"];

await mkdir(join(out, "vendor"), { recursive: true });

// The editor (CodeMirror) is its own script, editor.js, read when the first
// editor opens; its licences travel inside it: each package's own text, once
// per distinct text.
const bundled = [
  "@codemirror/state", "@codemirror/view", "@codemirror/commands", "@codemirror/language",
  "@lezer/common", "@lezer/highlight", "@lezer/lr", "style-mod", "crelt", "w3c-keyname", "@marijn/find-cluster-break",
];
const licences = new Map(); // text -> packages
for (const name of bundled) {
  const text = (await readFile(join(here, "node_modules", name, "LICENSE"), "utf8")).trim();
  licences.set(text, [...(licences.get(text) || []), name]);
}
const licenceComment = [...licences]
  .map(([text, names]) => "/*\n" + names.join(", ") + ":\n\n" + text.replaceAll("*/", "* /") + "\n*/")
  .join("\n");

// Both scripts: one minified classic script each, no module loader.
const bundle = (entry, outName, extra) =>
  build({
    entryPoints: [entry],
    bundle: true,
    format: "iife",
    target: "es2020",
    outfile: join(out, outName),
    legalComments: "none",
    minify: true,
    logLevel: "warning",
    ...extra,
  });

await bundle(join(here, "src", "main.js"), "app.js", {
  banner: { js: '"use strict";' },
  define: { __FQ_UPDATE_HOST__: JSON.stringify(updateHost) },
});
await bundle(join(here, "src", "features", "editor", "codemirror.js"), "editor.js", {
  globalName: "lkCodeMirror",
  banner: { js: '"use strict";\n' + licenceComment },
});

for (const name of ["index.html", "style.css", "doc.css"]) {
  await copyFile(join(here, name), join(out, name));
}

const parts = [await readFile(join(hljs, "highlight.min.js"), "utf8")];
for (const lang of extraGrammars) {
  parts.push(await readFile(join(hljs, "languages", `${lang}.min.js`), "utf8"));
}
await writeFile(join(out, "vendor", "highlight.js"), parts.join("\n"));
await copyFile(join(hljs, "LICENSE"), join(out, "vendor", "LICENSE-highlight.js.txt"));
