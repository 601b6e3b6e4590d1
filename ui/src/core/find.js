// Case-insensitive finding in plain text: occurrences, counting and the
// stepping arithmetic of the editor's find. Lower-casing can change a text's
// length ("İ" becomes two code units), so positions found in the lower-cased
// text are mapped back onto the text itself.

export const COUNT_CAP = 10000;
export const MARK_CAP = 5000;

// The lower-cased text, and where each of its code units came from in the
// text (null when lower-casing kept every position).
export function fold(text) {
  const s = String(text ?? "");
  const low = s.toLowerCase();
  if (low.length === s.length) return { text: s, low, at: null };
  const parts = [];
  const at = [];
  let i = 0;
  for (const ch of s) {
    const l = ch.toLowerCase();
    parts.push(l);
    for (let k = 0; k < l.length; k++) at.push(i);
    i += ch.length;
  }
  at.push(i);
  return { text: s, low: parts.join(""), at };
}

// Position in the text of a position in the lower-cased text.
function toText(f, j) {
  return f.at ? f.at[j] : j;
}

// Position in the lower-cased text of a position in the text: the first
// lower-cased unit that came from at or after it.
function toLow(f, i) {
  if (!f.at) return i;
  let lo = 0;
  let hi = f.at.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (f.at[mid] < i) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The occurrence starting at lower-cased position j, as [start, end) in the text.
function rangeAt(f, j, n) {
  const start = toText(f, j);
  let end = toText(f, j + n);
  if (end <= start) end = start + 1;
  return [start, end];
}

// Non-overlapping occurrences of query in text, left to right, at most cap.
export function occurrences(text, query, cap = Infinity) {
  const q = String(query ?? "").toLowerCase();
  const out = [];
  if (!q) return out;
  const f = fold(text);
  let j = f.low.indexOf(q);
  while (j !== -1 && out.length < cap) {
    out.push(rangeAt(f, j, q.length));
    j = f.low.indexOf(q, j + q.length);
  }
  return out;
}

// Occurrences counted from the start, not overlapping, stopping at the cap.
export function countOcc(text, query, cap = COUNT_CAP) {
  const q = String(query ?? "").toLowerCase();
  if (!q) return 0;
  const low = String(text ?? "").toLowerCase();
  let n = 0;
  let j = low.indexOf(q);
  while (j !== -1 && n < cap) {
    n++;
    j = low.indexOf(q, j + q.length);
  }
  return n;
}

// The occurrence to select when stepping from the selection [selStart,
// selEnd): forward the next one at or after its end, back the last one
// starting at or before one unit before its start; wrapping to the first or
// last. Answers [start, end) in the text, or null when there is none.
export function stepRange(text, query, selStart, selEnd, step) {
  const q = String(query ?? "").toLowerCase();
  if (!q) return null;
  const f = fold(text);
  if (!f.low.includes(q)) return null;
  let j;
  if (step >= 0) {
    j = f.low.indexOf(q, toLow(f, Math.max(0, selEnd | 0)));
    if (j === -1) j = f.low.indexOf(q);
  } else {
    const from = Math.max(0, (selStart | 0) - 1);
    j = f.low.lastIndexOf(q, toLow(f, from));
    if (j === -1) j = f.low.lastIndexOf(q);
  }
  return rangeAt(f, j, q.length);
}

// The current mark after a step, wrapping both ways; -1 without marks.
export function wrapIndex(i, step, n) {
  if (!(n > 0)) return -1;
  return (((i + step) % n) + n) % n;
}

// The count label of the view: "3 of 12".
export function ofLabel(i, n) {
  return i + 1 + " of " + n;
}

export function foundLabel(n) {
  return n > 0 ? n + " found" : "No matches";
}

export const NO_MATCHES = "No matches";

// The first index in [lo, hi) where pred, a predicate false then true along
// the indices, holds; hi when it holds nowhere there.
function firstTrue(pred, lo, hi) {
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (pred(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// The same over [0, n), looking first near the index at: steps doubling
// away from it, then halving, so a place near it costs few tests.
function firstTrueNear(pred, n, at) {
  if (!(at >= 0 && at < n)) return firstTrue(pred, 0, n);
  let step = 1;
  if (pred(at)) {
    let hi = at;
    while (hi - step >= 0 && pred(hi - step)) {
      hi -= step;
      step *= 2;
    }
    return firstTrue(pred, Math.max(0, hi - step + 1), hi);
  }
  let lo = at + 1;
  while (lo + step - 1 < n && !pred(lo + step - 1)) {
    lo += step;
    step *= 2;
  }
  return firstTrue(pred, lo, Math.min(n, lo + step - 1));
}

// The indices [first, end) of the items whose boxes meet the band [top,
// bottom], for n items in document order, so that their boxes run down the
// screen as the index grows; boxOf(i) answers { top, bottom }. near: an
// index at or near the band (the match just scrolled to), -1 for none. Only
// a few boxes are measured however many items there are.
export function spanNear(n, boxOf, top, bottom, near = -1) {
  const first = firstTrueNear((i) => boxOf(i).bottom >= top, n, near);
  const end = firstTrueNear((i) => boxOf(i).top > bottom, n, Math.max(first, near));
  return [first, Math.max(first, end)];
}
