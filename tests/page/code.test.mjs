import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { runInNewContext } from "node:vm";
import { fileURLToPath } from "node:url";
import {
  detectLang, examinesContent, langOf, shownText, codeMode, displayName, barText, followTop, splitMarkup, textBlocks, DETECT_LANGS,
  seamOf, joinHalves,
} from "../../ui/src/core/code.js";
import { fillCatalogue } from "../../ui/src/core/catalogue.js";

// The pinned library as the page assembles it: the common set and five grammars more.
function loadLibrary() {
  const dir = fileURLToPath(new URL("../../ui/node_modules/@highlightjs/cdn-assets/", import.meta.url));
  const ctx = {};
  runInNewContext(readFileSync(dir + "highlight.min.js", "utf8") + "\nthis.hljs = hljs;", ctx);
  for (const lang of ["powershell", "dart", "dos", "groovy", "properties"]) {
    runInNewContext(readFileSync(dir + `languages/${lang}.min.js`, "utf8"), ctx);
  }
  return ctx.hljs;
}
const hljs = loadLibrary();

const PY = `import os
import sys


def walk(root, depth=0):
    """Yield every file below root with its depth."""
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if os.path.isdir(path):
            yield from walk(path, depth + 1)
        else:
            yield path, depth


class Counter:
    def __init__(self):
        self.total = 0

    def add(self, n):
        self.total += n
        return self


if __name__ == "__main__":
    c = Counter()
    for p, d in walk(sys.argv[1]):
        c.add(d)
    print(f"{c.total} levels")
`;

const C = `#include <stdio.h>
#include <stdlib.h>

static int compare(const void *a, const void *b) {
    return *(const int *)a - *(const int *)b;
}

int main(int argc, char **argv) {
    int n = argc - 1;
    int *v = malloc(sizeof(int) * n);
    if (!v) return 1;
    for (int i = 0; i < n; i++) v[i] = atoi(argv[i + 1]);
    qsort(v, n, sizeof(int), compare);
    for (int i = 0; i < n; i++) printf("%d\\n", v[i]);
    free(v);
    return 0;
}
`;

const PROSE = `Dear team,

Thank you all for the work on the spring release. The new sidebar was well
received, and several readers wrote to say that the search is much faster
than before. We will meet on Thursday to plan the next steps; please bring
your notes about the printing problems and the list of open questions.

If you cannot come, send me a short message and I will share the minutes
afterwards. Have a good week, and thanks again for the careful work.
`;

test("detection finds real programs and leaves prose, short texts and no library alone", () => {
  const cases = [
    ["python program", PY.repeat(3), "python"],
    ["a letter", PROSE.repeat(3), ""],
    ["fewer than 20 characters apart from white space", "   x = 1\n\n   y = 2   \n\n\n", ""],
    ["empty", "", ""],
  ];
  for (const [what, text, want] of cases) assert.equal(detectLang(text, hljs), want, what);
  // C reads as C++ as well; either grammar colours it right
  assert.ok(["c", "cpp"].includes(detectLang(C.repeat(3), hljs)));
  assert.equal(detectLang(PY, null), "");
  assert.equal(detectLang(PY, { highlight() {} }), "", "no automatic detection");
});

test("detection asks for relevance of at least 10 and one per 60 characters of the sample", () => {
  // every grammar scores 99 on the first lines; the full detection answers as given
  const lib = (relevance, language = "python") => ({ highlight: () => ({ relevance: 99 }), highlightAuto: () => ({ language, relevance }) });
  const text = "x".repeat(1200); // needs 20
  assert.equal(detectLang(text, lib(19)), "");
  assert.equal(detectLang(text, lib(20)), "python");
  assert.equal(detectLang("y".repeat(100), lib(9)), "");
  assert.equal(detectLang("y".repeat(100), lib(10)), "python");
  assert.equal(detectLang(text, lib(99, "plaintext")), "");
  assert.equal(detectLang(text, lib(99, null)), "");
  const throwing = { highlight: () => ({ relevance: 99 }), highlightAuto() { throw new Error("boom"); } };
  assert.equal(detectLang(text, throwing), "");
  // only the first 20,000 characters are looked at, over the grammars in the list's order (all scoring alike: the first four)
  let seen = null;
  detectLang("z".repeat(50000), { highlight: () => ({ relevance: 99 }), highlightAuto: (s, langs) => { seen = { n: s.length, langs }; return {}; } });
  assert.deepEqual(seen, { n: 20000, langs: DETECT_LANGS.slice(0, 4) });
  assert.equal(DETECT_LANGS.length, 25);
  for (const name of DETECT_LANGS) assert.ok(hljs.getLanguage(name), "the library knows " + name);
});

test("the first lines decide which grammars the whole sample is tried with, and whether at all", () => {
  const lines = "a line of the text\n".repeat(500); // 9,500 characters; the first lines end before 2,000
  const cases = [
    // what, relevance and illegality per grammar on the first lines, the grammars the full detection gets
    ["grammars stopped by forbidden input are left out", { python: [40], go: [40, true], ruby: [25] }, ["python", "ruby"]],
    ["only those near the best, four at most, in the list's order", { json: [20], python: [40], go: [90], java: [50], c: [60], rust: [45], perl: [44] }, ["go", "java", "c", "rust"]],
    ["no grammar scores as code on the first lines: no full detection", { python: [32], go: [3] }, null],
    ["every grammar stopped", { python: [90, true] }, null],
  ];
  for (const [what, heads, want] of cases) {
    let got = null;
    let headLength = 0;
    const lib = {
      highlight: (s, { language, ignoreIllegals }) => {
        assert.equal(ignoreIllegals, false);
        headLength = s.length;
        const [relevance, illegal] = heads[language] || [0, true];
        return { relevance, illegal: !!illegal };
      },
      highlightAuto: (s, langs) => {
        got = langs;
        return { language: langs[0], relevance: 1000 };
      },
    };
    const found = detectLang(lines, lib);
    assert.deepEqual(got, want, what);
    assert.equal(found, want ? want[0] : "", what);
    assert.ok(headLength <= 2000 && (headLength + 1) % 19 === 0, "the first lines end at a line's end: " + headLength);
  }
  // a text of the prose that froze the window is settled on its first lines
  const words = ("word ".repeat(12) + "\n").repeat(500);
  let full = false;
  assert.equal(detectLang(words, { ...hljs, highlight: hljs.highlight, highlightAuto: () => ((full = true), {}) }), "");
  assert.equal(full, false);
});

test("the language comes from the extension, and only .txt is examined", () => {
  fillCatalogue({ types: [{ ext: ".py", kind: "text", lang: "python" }, { ext: ".log", kind: "text" }, { ext: ".txt", kind: "text" }] });
  try {
    const cases = [
      // name, its language from the extension, whether its content is examined
      ["walk.PY", "python", false],
      ["notes.txt", "", true],
      ["NOTES.TXT", "", true],
      ["run.log", "", false],
      ["Makefile", "", false],
    ];
    for (const [name, lang, examined] of cases) assert.deepEqual([langOf(name), examinesContent(name)], [lang, examined], name);
    assert.equal(detectLang(PY.repeat(3), hljs), "python");
    assert.equal(detectLang(PROSE, hljs), "");
  } finally {
    fillCatalogue(null);
  }
});

test("JSON is re-serialised with two spaces; pretty only when that differs", () => {
  const cases = [
    ["one long line", '{"a":1,"b":[true,null]}', '{\n  "a": 1,\n  "b": [\n    true,\n    null\n  ]\n}', true],
    ["already two-space, white space around", '\n{\n  "a": 1\n}\n\n', '{\n  "a": 1\n}', false],
    ["four spaces", '{\n    "a": 1\n}', '{\n  "a": 1\n}', true],
    ["invalid", '{"a": 1,}', '{"a": 1,}', false],
    ["a top-level number", " 1e400 ", "1e400", false],
    ["empty containers stay on their line", '{"a":[],"b":{},"c":[{}]}', '{\n  "a": [],\n  "b": {},\n  "c": [\n    {}\n  ]\n}', true],
    ["strings as the engine writes them, quotes and brackets inside", '["a\\"b\\\\", "{,:1}", "\\u00e9\\/"]', '[\n  "a\\"b\\\\",\n  "{,:1}",\n  "\u00e9/"\n]', true],
    // a text holding the numbers' marker itself is laid out token by token, each as written
    ["the marker in a text", '{"s":"\\u0000x","n":1e400,"k":[{}, []]}', '{\n  "s": "\\u0000x",\n  "n": 1e400,\n  "k": [\n    {},\n    []\n  ]\n}', true],
  ];
  for (const [what, text, want, pretty] of cases) assert.deepEqual(shownText("json", text), { text: want, pretty }, what);
  assert.deepEqual(shownText("python", '{"a":1}'), { text: '{"a":1}', pretty: false });
});

test("every number of a JSON text shows as written in the indented copy", () => {
  for (const n of ["1e400", "-1e400", "12345678901234567890", "1.0", "0.1e-500", "-0", "1E+2", "0.30000000000000004"]) {
    assert.equal(shownText("json", `{"n":${n},"list":[${n}]}`).text, `{\n  "n": ${n},\n  "list": [\n    ${n}\n  ]\n}`, n);
  }
});

test("JSON whose numbers survive the trip is laid out as JSON.stringify lays it out", () => {
  const value = { name: "x \"y\" z", list: [1, 2.5, -3, [], {}, [true, false, null]], nested: { deep: [{ a: { b: [1] } }] }, "": "" };
  const compact = JSON.stringify(value);
  const want = JSON.stringify(value, null, 2);
  assert.equal(shownText("json", compact).text, want);
  assert.equal(shownText("json", JSON.stringify(value, null, "\t")).text, want);
  assert.equal(shownText("json", want.replace(/\n/g, "\r\n")).text, want);
});

test("the mode, the display name and the bar's text", () => {
  for (const [stored, want] of [["raw", "raw"], ["pretty", "pretty"], ["split", "split"], ["RAW", "split"], [undefined, "split"], [3, "split"]]) {
    assert.equal(codeMode({ codeView: stored }), want, String(stored));
  }
  assert.equal(displayName("python", hljs), "Python");
  assert.equal(displayName("nosuchgrammar", hljs), "nosuchgrammar");
  assert.equal(displayName("python", null), "python");
  assert.equal(barText("JSON", true, false), "JSON \u00b7 pretty-printed on the right");
  assert.equal(barText("Python", false, true), "Python \u00b7 detected from the content");
  assert.equal(barText("C", false, false), "C");
});

test("the follower stands at the leader's relative place", () => {
  assert.equal(followTop(0, 1000, 300), 0);
  assert.equal(followTop(1000, 1000, 300), 300);
  assert.equal(followTop(500, 1000, 3000), 1500);
  assert.equal(followTop(50, 0, 300), 0, "a leader that cannot scroll");
  assert.equal(followTop(50, 100, -5), 0);
});

test("markup pieces are balanced and join to the same text and colours", () => {
  const src = "/* a\nlong\ncomment */\nconst s = `x\ny`;\nlet n = 1;\n".repeat(7);
  const html = hljs.highlight(src, { language: "javascript", ignoreIllegals: true }).value;
  for (const lines of [1, 2, 3, 1000]) {
    const pieces = splitMarkup(html, lines);
    for (const p of pieces) {
      assert.equal((p.match(/<span/g) || []).length, (p.match(/<\/span>/g) || []).length, "balanced: " + p);
    }
    const text = pieces.join("").replace(/<[^>]+>/g, "");
    assert.equal(text, html.replace(/<[^>]+>/g, ""), "lines " + lines);
    if (lines === 1) assert.ok(pieces.length >= src.split("\n").length - 1);
  }
  // a line inside a comment keeps the comment's class in its own piece
  assert.match(splitMarkup(html, 1)[1], /^<span class="hljs-comment">long\n<\/span>$/);
  assert.deepEqual(splitMarkup("", 5), [""]);
});

test("textBlocks cuts whole lines that put together give the text, one block per piece of the coloured markup", () => {
  const cases = [
    // text, lines per block, expected [first, count] of each block
    ["", 3, [[1, 1]]],
    ["a", 3, [[1, 1]]],
    ["a\nb\nc", 3, [[1, 3]]],
    ["a\nb\nc\n", 3, [[1, 3], [4, 1]]], // the gutter numbers the empty last line too
    ["1\n2\n3\n4\n5\n6\n7", 3, [[1, 3], [4, 3], [7, 1]]],
  ];
  for (const [text, lines, want] of cases) {
    const blocks = textBlocks(text, lines);
    assert.deepEqual(blocks.map((b) => [b.first, b.count]), want, JSON.stringify(text));
    assert.equal(blocks.map((b) => b.text).join(""), text);
    // the coloured copy's piece i belongs to block i and holds the same text
    const pieces = splitMarkup(hljs.highlight(text, { language: "python" }).value, lines);
    pieces.forEach((p, i) => assert.equal(p.replace(/<[^>]+>/g, ""), blocks[i].text, `piece ${i} of ${JSON.stringify(text)}`));
  }
  assert.deepEqual(textBlocks("ab\n\tx\nlonger line", 5).map((b) => b.cols), [11]);
  assert.deepEqual(textBlocks("\t\tx", 5)[0].cols, 9);
});

test("a long text coloured in two halves cut where seamOf says gives the same blocks as coloured whole, or is refused", () => {
  const lines = 4; // blocks of 4 lines keep the fixtures small
  const jsLine = (i) => `function step${i}(a) { return a * ${i}; } // note ${i}`;
  const js = Array.from({ length: 40 }, (_, i) => jsLine(i)).join("\n") + "\n";
  // a block comment from line 17 to line 24 spans the block boundary nearest the middle
  const open = Array.from({ length: 40 }, (_, i) => (i === 17 ? "/* a comment" : i > 17 && i < 24 ? "still the comment" : i === 24 ? "end */" : jsLine(i))).join("\n");
  const py = Array.from({ length: 30 }, (_, i) => (i % 3 === 0 ? `def f${i}(x):` : `    return x + ${i}`)).join("\n");
  const css = Array.from({ length: 36 }, (_, i) => `.c${i} { color: #${String(i).padStart(6, "0")}; }`).join("\n");
  const cases = [
    // what, text, language, a cut expected, the halves joined
    ["program", js, "javascript", true, true],
    ["a comment across every cut", open, "javascript", true, false],
    ["indented lines only where blocks start", py, "python", true, true],
    ["style sheet", css, "css", true, true],
    ["every line indented", "  x\n".repeat(40), "javascript", false, false],
    ["too short for a block boundary in the middle", "a\nb\nc", "javascript", false, false],
  ];
  const colour = (text, lang) => {
    const r = hljs.highlight(text, { language: lang, ignoreIllegals: true });
    return { pieces: splitMarkup(r.value, lines), closed: r._top === hljs.getLanguage(lang) };
  };
  for (const [what, text, lang, cut, joined] of cases) {
    const seam = seamOf(text, lines);
    assert.equal(!!seam, cut, what);
    if (!seam) continue;
    const before = text.slice(0, seam.at);
    assert.ok(before.endsWith("\n") && before.split("\n").length - 1 === seam.blocks * lines, `${what}: the cut ends a block`);
    assert.ok(seam.at >= text.length / 3 && seam.at <= (2 * text.length) / 3, `${what}: the cut is in the middle third`);
    const whole = colour(text, lang).pieces;
    const got = joinHalves(colour(before, lang), colour(text.slice(seam.at), lang), seam.blocks);
    if (joined) assert.deepEqual(got, whole, what);
    else assert.equal(got, null, what);
  }
  // a head with more pieces than its blocks is refused too
  assert.equal(joinHalves({ pieces: ["a", "b", ""], closed: true }, { pieces: ["c"], closed: true }, 2), null);
});
