// The matches of every find bar as ranges painted through two named
// highlights ("fm" all of them, "fm-cur" the current ones) instead of
// elements: the document is never changed, so a search of a large document
// lays nothing out again, and clearing leaves every node as it was.
import { occurrences, MARK_CAP } from "../../core/find.js";

// text never searched: scripts, styles and the editor's own lines
const SKIP = new Set(["SCRIPT", "STYLE", "TEXTAREA"]);
export const ALL = "fm";
export const CURRENT = "fm-cur";

const painted = new Set(); // the range lists of every bar with matches
let cur = null; // the highlight of the current matches, once made

function registry() {
  const reg = globalThis.CSS && globalThis.CSS.highlights;
  return reg && typeof globalThis.Highlight === "function" ? reg : null;
}

// Paints every list again as one highlight. Building it whole is several
// times faster than adding thousands of ranges one by one.
function repaint() {
  const reg = registry();
  if (!reg) return; // counted and stepped through, never painted
  const all = [];
  for (const list of painted) for (const r of list) all.push(r);
  if (!all.length) {
    reg.delete(ALL);
    return;
  }
  const CHUNK = 20000; // arguments of one call stay well under the engine's limit
  const hl = new Highlight(...all.slice(0, CHUNK));
  for (let i = CHUNK; i < all.length; i++) hl.add(all[i]);
  reg.set(ALL, hl);
}

// Every occurrence of query in the text nodes under root, in document order,
// up to the cap, as static ranges added to ranges and painted. Static ranges
// cost nothing when the document changes later.
export function markText(root, query, ranges, cap = MARK_CAP) {
  // the walk tests the parent itself: a filter called back for each node
  // costs more than the search
  const q = String(query ?? "").toLowerCase();
  if (!q) return ranges;
  const add = (node, start, end) =>
    ranges.push(new StaticRange({ startContainer: node, startOffset: start, endContainer: node, endOffset: end }));
  // editors are looked for once, so a document without one costs no ancestor walks
  const editors = Array.from(root.querySelectorAll ? root.querySelectorAll(".cm-editor") : []);
  const skipped = (node) => {
    const parent = node.parentNode;
    return !!parent && (SKIP.has(parent.nodeName) || (editors.length > 0 && editors.some((e) => e.contains(node))));
  };
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node && ranges.length < cap; node = walker.nextNode()) {
    const text = node.data;
    const low = text.toLowerCase();
    let j = low.indexOf(q);
    if (j === -1 || skipped(node)) continue;
    if (low.length !== text.length) {
      // lower-casing moved positions: the careful mapping
      for (const [start, end] of occurrences(text, q, cap - ranges.length)) add(node, start, end);
      continue;
    }
    for (; j !== -1 && ranges.length < cap; j = low.indexOf(q, j + q.length)) add(node, j, j + q.length);
  }
  if (ranges.length) {
    painted.add(ranges);
    repaint();
  }
  return ranges;
}

// Stops painting the ranges and empties the list.
export function unmark(ranges) {
  if (cur) for (const r of ranges) cur.delete(r);
  ranges.length = 0;
  if (painted.delete(ranges)) repaint();
}

// Paints range as the current match (null: none) in place of old.
export function setCurrent(old, range) {
  const reg = registry();
  if (!reg) return;
  if (!cur) {
    cur = new Highlight();
    cur.priority = 1; // over the other matches
    reg.set(CURRENT, cur);
  }
  if (old) cur.delete(old);
  if (range) cur.add(range);
}

// How far a scroller moves so that the span [a, b) of an axis lands in the
// middle of its box.
const centerShift = (a, b, boxStart, boxSize) => (a + b) / 2 - (boxStart + boxSize / 2);

function scrollerBox(el) {
  if (el === document.scrollingElement) return { top: 0, left: 0, height: innerHeight, width: innerWidth };
  const r = el.getBoundingClientRect();
  return { top: r.top + el.clientTop, left: r.left + el.clientLeft, height: el.clientHeight, width: el.clientWidth };
}

function scrolls(el, style) {
  if (el === document.scrollingElement) return true;
  return /(auto|scroll)/.test(style.overflowX + " " + style.overflowY);
}

// Scrolls every scrolling ancestor so that the range sits in its middle, as
// scrollIntoView({ block: "center", inline: "center" }) does for an element.
export function revealRange(range) {
  const start = range.startContainer;
  if (!start || !start.isConnected) return;
  const live = document.createRange();
  live.setStart(start, range.startOffset);
  live.setEnd(range.endContainer, range.endOffset);
  // text in a part skipped by content-visibility has no boxes to measure:
  // that part is drawn for the moment, and stays drawn once on screen
  const shown = [];
  for (let el = start.parentElement; el; el = el.parentElement) {
    if (getComputedStyle(el).contentVisibility !== "auto") continue;
    shown.push([el, el.style.contentVisibility]);
    el.style.contentVisibility = "visible";
  }
  for (let el = start.parentElement; el; el = el.parentElement) {
    if (!scrolls(el, getComputedStyle(el))) continue;
    const canY = el.scrollHeight > el.clientHeight;
    const canX = el.scrollWidth > el.clientWidth;
    if (!canY && !canX) continue;
    const r = live.getBoundingClientRect();
    const box = scrollerBox(el);
    if (canY) el.scrollTop += centerShift(r.top, r.bottom, box.top, box.height);
    if (canX) el.scrollLeft += centerShift(r.left, r.right, box.left, box.width);
  }
  for (const [el, was] of shown) el.style.contentVisibility = was;
}
