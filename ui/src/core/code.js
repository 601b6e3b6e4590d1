// Rules of the code view apart from its elements: which grammar a text gets,
// what the right pane shows, the display mode and the scroll coupling's
// arithmetic. The colouring library is passed in, so these run under Node.
import { extOfName } from "./paths.js";
import { langOf } from "./catalogue.js";

export { extOfName, langOf };

// The grammars the content test may choose from, in this order.
export const DETECT_LANGS = Object.freeze([
  "json", "javascript", "typescript", "python", "go", "java", "kotlin", "csharp", "c", "cpp", "rust", "php",
  "ruby", "swift", "dart", "bash", "powershell", "sql", "xml", "yaml", "css", "ini", "diff", "lua", "perl",
]);

// Longer texts are never coloured.
export const COLOUR_LIMIT = 1500000;
const SAMPLE = 20000;
const MODES = ["raw", "split", "pretty"];

export const hasLibrary = (lib) => !!lib && typeof lib.highlight === "function";

// How long detection may take before the text counts as no code, in ms.
// Some grammars take minutes on ordinary prose, time growing with the square
// of the text; a program of 8,000 characters took 2.7 s on a machine loaded
// tenfold (a tenth of that when idle).
export const DETECT_BUDGET = 3000;

// The part of a text that detection looks at; "" when too short to tell.
export function detectSample(text) {
  const sample = String(text ?? "").slice(0, SAMPLE);
  return sample.trim().length < 20 ? "" : sample;
}

// The grammar the library's automatic detection found, accepted only when
// the text clearly is code: prose scores a little, code about 30 points per
// 1000 characters, so at least 10 and one per 60 characters of the sample
// are asked for.
export function acceptDetection(result, sampleLength) {
  if (!result || !result.language || result.language === "plaintext") return "";
  const relevance = Number(result.relevance) || 0;
  if (relevance < 10 || relevance < sampleLength / 60) return "";
  return result.language;
}

// The library's automatic detection over langs, for the sample's likely
// grammars only: a grammar that meets input it forbids in the first lines
// stops there on the whole sample too; a sample whose first lines no grammar
// scores on as code is not looked at further (prose, the common .txt, costs
// a tenth of a full detection); the whole sample is tried with the four at
// most that score at least half the best on the first lines. Self-contained:
// the detection worker runs its source.
export function detectIn(lib, sample, langs) {
  const cut = sample.length > 2000 ? sample.lastIndexOf("\n", 2000) : -1;
  const head = cut > 0 ? sample.slice(0, cut) : sample.slice(0, 2000);
  const scores = [];
  let best = 0;
  for (const language of langs) {
    let r;
    try {
      r = lib.highlight(head, { language, ignoreIllegals: false });
    } catch {
      continue;
    }
    if (!r || r.illegal) continue;
    const relevance = Number(r.relevance) || 0;
    scores.push([language, relevance]);
    best = Math.max(best, relevance);
  }
  if (!scores.length || best < Math.max(10, head.length / 60)) return { language: "", relevance: 0 };
  // the whole sample for the few that score near the best on the first lines, in the list's order
  const near = scores.filter(([, r]) => r >= best / 2).sort((a, b) => b[1] - a[1]).slice(0, 4).map(([l]) => l);
  const left = langs.filter((l) => near.includes(l));
  const r = lib.highlightAuto(sample, left);
  return { language: r.language || "", relevance: Number(r.relevance) || 0 };
}

// Detection as one call, on the calling thread. It takes long on some
// ordinary texts (some grammars take time growing with the square of the
// text), so the page runs it only in a worker (colour.js).
export function detectLang(text, lib = globalThis.hljs) {
  if (!hasLibrary(lib) || typeof lib.highlightAuto !== "function") return "";
  const sample = detectSample(text);
  if (!sample) return "";
  try {
    return acceptDetection(detectIn(lib, sample, DETECT_LANGS.slice()), sample.length);
  } catch {
    return "";
  }
}

// Whether a document's content is examined for a language: only ".txt"
// files without one from their extension.
export const examinesContent = (name) => !langOf(name) && extOfName(name) === ".txt";

// What the right pane shows: JSON re-serialised with two spaces (pretty when
// that differs from the text, white space around both aside), every number
// as written; anything else, and JSON that does not parse, as it is.
export function shownText(lang, text) {
  if (lang !== "json") return { text, pretty: false };
  try {
    JSON.parse(text);
  } catch {
    return { text, pretty: false };
  }
  const out = MARKED.test(text) ? indentJSON(text) : keepNumbers(text);
  return { text: out, pretty: out.trim() !== text.trim() };
}

// A parsed number may not survive the trip (1e400 becomes null,
// 12345678901234567890 loses digits, 1.0 its point), so each number goes
// through as a string marked by a leading NUL, written \u0000 both ways;
// a text that holds that escape itself is laid out by indentJSON. The engine's own parser and
// serialiser keep this within a few times their own time; a serialiser of
// lossless numbers in script (lossless-json) took ten times as long.
const TOKENS = /"[^"\\]*(?:\\.[^"\\]*)*"|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?/g;
const MARKED = /\\u0000/i;
const NUMBER = /"\\u0000([^"\\]*)"/g;
function keepNumbers(text) {
  const marked = text.replace(TOKENS, (t) => (t.charCodeAt(0) === 0x22 ? t : '"\\u0000' + t + '"'));
  return JSON.stringify(JSON.parse(marked), null, 2).replace(NUMBER, "$1");
}

// Valid JSON laid out as JSON.stringify(value, null, 2) lays it out, every
// token kept as written (keys in their order, duplicates too); slower than
// keepNumbers.
// What each character is to the layout: 1 space, 2 opens, 3 closes, 4 comma, 5 colon, 6 quote.
const ROLE = new Uint8Array(128);
for (const [c, r] of [[" ", 1], ["\t", 1], ["\n", 1], ["\r", 1], ["{", 2], ["[", 2], ["}", 3], ["]", 3], [",", 4], [":", 5], ['"', 6]]) {
  ROLE[c.charCodeAt(0)] = r;
}
export function indentJSON(text) {
  const pads = ["\n"];
  const pad = (n) => pads[n] || (pads[n] = "\n" + "  ".repeat(n));
  const n = text.length;
  const out = [];
  let depth = 0;
  let opened = false; // the last token opened an object or array
  for (let i = 0; i < n; ) {
    const c = text.charCodeAt(i);
    const role = c < 128 ? ROLE[c] : 0;
    if (role === 1) {
      i++;
      continue;
    }
    if (role === 3) {
      depth--;
      if (!opened) out.push(pad(depth));
      out.push(c === 0x7d ? "}" : "]");
      i++;
      opened = false;
      continue;
    }
    if (opened) out.push(pad(depth));
    opened = false;
    if (role === 4) {
      out.push(",", pad(depth));
      i++;
    } else if (role === 5) {
      out.push(": ");
      i++;
    } else if (role === 2) {
      out.push(c === 0x7b ? "{" : "[");
      i++;
      depth++;
      opened = true;
    } else if (role === 6) {
      // the closing quote is the first one after an even run of backslashes
      let j = i;
      for (;;) {
        j = text.indexOf('"', j + 1);
        let k = j - 1;
        while (text.charCodeAt(k) === 0x5c) k--;
        if ((j - 1 - k) % 2 === 0) break;
      }
      out.push(text.slice(i, j + 1));
      i = j + 1;
    } else {
      let j = i + 1;
      while (j < n) {
        const d = text.charCodeAt(j);
        if (d < 128 && ROLE[d] !== 0) break;
        j++;
      }
      out.push(text.slice(i, j));
      i = j;
    }
  }
  return out.join("");
}

export function codeMode(state) {
  return state && MODES.includes(state.codeView) ? state.codeView : "split";
}

// The grammar's display name, else its own name.
export function displayName(lang, lib = globalThis.hljs) {
  try {
    const g = lib && typeof lib.getLanguage === "function" ? lib.getLanguage(lang) : null;
    if (g && typeof g.name === "string" && g.name) return g.name;
  } catch {
    // its own name
  }
  return lang;
}

export function barText(name, pretty, detected) {
  return name + (pretty ? " \u00b7 pretty-printed on the right" : "") + (detected ? " \u00b7 detected from the content" : "");
}

// The follower's vertical position for the leader's, at the same relative place.
export function followTop(leaderTop, leaderRange, followerRange) {
  if (!(leaderRange > 0)) return 0;
  return (leaderTop / leaderRange) * Math.max(0, followerRange);
}

// Splits the library's markup into pieces of about `lines` lines each, every
// piece with its spans closed at its end and opened again in the next, so
// that each can be inserted on its own without blocking the page long.
export function splitMarkup(html, lines = 2000) {
  const out = [];
  const open = []; // opening tags of the spans still open
  let prefix = "";
  let start = 0;
  let count = 0;
  const re = /<span[^>]*>|<\/span>|\n/g;
  let m;
  while ((m = re.exec(html))) {
    const t = m[0];
    if (t === "\n") {
      if (++count < lines) continue;
      const end = m.index + 1;
      out.push(prefix + html.slice(start, end) + "</span>".repeat(open.length));
      // the next piece starts inside the same spans
      prefix = open.join("");
      start = end;
      count = 0;
    } else if (t === "</span>") {
      open.pop();
    } else {
      open.push(t);
    }
  }
  if (start < html.length || !out.length) out.push(prefix + html.slice(start));
  return out;
}

// Lines per block of the code view's panes: each block is laid out only when
// on screen, so a few hundred lines keep that cheap.
export const BLOCK_LINES = 200;

// The text cut into blocks of whole lines, as splitMarkup cuts its markup:
// { text, first (its first line's number), count (its lines, as the gutter
// numbers them), cols (its longest line in columns, a tab taken as 4) }. The
// blocks' texts put together are the text.
export function textBlocks(text, lines = BLOCK_LINES) {
  const all = String(text ?? "").split("\n");
  const out = [];
  for (let i = 0; i < all.length; i += lines) {
    const part = all.slice(i, i + lines);
    let cols = 0;
    for (const l of part) {
      let c = l.length;
      for (let j = l.indexOf("\t"); j !== -1; j = l.indexOf("\t", j + 1)) c += 3;
      if (c > cols) cols = c;
    }
    const last = i + lines >= all.length;
    out.push({ text: part.join("\n") + (last ? "" : "\n"), first: i + 1, count: part.length, cols });
  }
  return out;
}

// A text this long is coloured in two halves at once, one per worker.
export const HALVES_LIMIT = 300000;

// Where a long text may be cut in two for colouring the halves at once: at
// the start of a block of lines (so each half's blocks are whole), near the
// middle, on a line that starts unindented and with no closing bracket, so
// most likely outside every construct (the colouring tells for sure, see
// joinHalves). Answers { at (offset of the cut), blocks (the head's blocks) }
// or null when no such line lies in the middle third.
export function seamOf(text, lines = BLOCK_LINES) {
  const s = String(text ?? "");
  const n = s.length;
  const seams = [];
  let line = 0;
  for (let i = s.indexOf("\n"); i !== -1 && i + 1 < n; i = s.indexOf("\n", i + 1)) {
    if (++line % lines === 0 && i + 1 >= n / 3 && i + 1 <= (2 * n) / 3) seams.push({ at: i + 1, blocks: line / lines });
  }
  seams.sort((a, b) => Math.abs(a.at - n / 2) - Math.abs(b.at - n / 2));
  return seams.find((x) => /[^\s)\]}]/.test(s[x.at])) || null;
}

// The pieces of the whole text from those of its two halves, each
// { pieces, closed (the colouring ended outside every construct) }; null when
// the head ended inside one (a comment or string across the cut), so the
// tail's colours would be wrong, or its pieces are not its blocks.
export function joinHalves(head, tail, blocks) {
  if (!head || !tail || !head.closed || !Array.isArray(head.pieces) || !Array.isArray(tail.pieces)) return null;
  if (head.pieces.length !== blocks) return null;
  return head.pieces.concat(tail.pieces);
}
