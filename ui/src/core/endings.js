// A file's own line breaks and byte-order mark, given back to the text the
// editor hands over (which breaks every line with "\n" and holds no mark),
// so that a one-character edit changes one line of the file, not all.
const BOM = "\uFEFF";
const BREAK = /\r\n|\r|\n/g;

// The lines of s, each with the break that ends it ("" for the last).
function linesOf(s) {
  const texts = [];
  const breaks = [];
  let at = 0;
  BREAK.lastIndex = 0;
  for (let m; (m = BREAK.exec(s)); ) {
    texts.push(s.slice(at, m.index));
    breaks.push(m[0]);
    at = m.index + m[0].length;
  }
  texts.push(s.slice(at));
  breaks.push("");
  return { texts, breaks };
}

// The break most lines end with; among equals the one met first; "\n" for a
// text of one line.
export function majorBreak(breaks) {
  const counts = new Map();
  for (const b of breaks) if (b) counts.set(b, (counts.get(b) || 0) + 1);
  let best = "\n";
  let most = 0;
  for (const [b, n] of counts) {
    if (n > most) {
      best = b;
      most = n;
    }
  }
  return best;
}

// For each line of next, the line of old it is an untouched copy of, or -1:
// the lines the two share at their start and end, lines found once in each
// of the parts between (taken in order), and around those again what the
// parts share at their ends. Linear, so a large file costs little.
export function untouchedLines(old, next) {
  const match = new Array(next.length).fill(-1);
  const ends = (a0, a1, b0, b1) => {
    while (a0 < a1 && b0 < b1 && old[a0] === next[b0]) match[b0++] = a0++;
    while (a0 < a1 && b0 < b1 && old[a1 - 1] === next[b1 - 1]) match[--b1] = --a1;
    return [a0, a1, b0, b1];
  };
  const [a0, a1, b0, b1] = ends(0, old.length, 0, next.length);
  const once = (list, from, to) => {
    const seen = new Map();
    for (let i = from; i < to; i++) seen.set(list[i], seen.has(list[i]) ? -1 : i);
    return seen;
  };
  const inOld = once(old, a0, a1);
  const inNext = once(next, b0, b1);
  let lastA = a0;
  let lastB = b0;
  for (let j = b0; j < b1; j++) {
    const i = inOld.get(next[j]);
    if (i === undefined || i < lastA || i === -1 || inNext.get(next[j]) === -1) continue;
    ends(lastA, i, lastB, j);
    match[j] = i;
    lastA = i + 1;
    lastB = j + 1;
  }
  ends(lastA, a1, lastB, b1);
  return match;
}

// The text to write for edited (the editor's text) when original is what the
// file held: the mark as original had it; untouched lines with their own
// breaks; every other line with the break most of original's lines have.
export function withEndingsOf(original, edited) {
  let orig = String(original ?? "");
  const bom = orig.startsWith(BOM);
  if (bom) orig = orig.slice(1);
  let text = String(edited ?? "");
  if (text.startsWith(BOM)) text = text.slice(1);
  const old = linesOf(orig);
  const next = text.split(/\r\n|\r|\n/);
  const major = majorBreak(old.breaks);
  const mark = bom ? BOM : "";
  if (old.breaks.every((b) => b === major || b === "")) return mark + next.join(major);
  const match = untouchedLines(old.texts, next);
  const out = [];
  for (let j = 0; j < next.length; j++) {
    out.push(next[j]);
    if (j === next.length - 1) break;
    const own = match[j] >= 0 ? old.breaks[match[j]] : "";
    out.push(own || major);
  }
  return mark + out.join("");
}

// The text as the editor holds it: "\n" breaks, no mark.
export function editorForm(s) {
  const text = String(s ?? "");
  return (text.startsWith(BOM) ? text.slice(1) : text).replace(/\r\n?/g, "\n");
}
