// The matches of every find bar as ranges painted through two named
// highlights ("fm" all of them, "fm-cur" the current ones) instead of
// elements: the document is never changed, so a search of a large document
// lays nothing out again, and clearing leaves every node as it was.
import { occurrences, MARK_CAP } from "../../core/find.js";

const SKIP = new Set(["SCRIPT", "STYLE", "TEXTAREA"]);
export const ALL = "fm";
export const CURRENT = "fm-cur";

let shared = null; // { all, cur }, or false without the highlight API

function highlights() {
  if (shared === null) {
    const registry = globalThis.CSS && globalThis.CSS.highlights;
    if (registry && typeof globalThis.Highlight === "function") {
      const all = new Highlight();
      const cur = new Highlight();
      cur.priority = 1; // painted over the others
      registry.set(ALL, all);
      registry.set(CURRENT, cur);
      shared = { all, cur };
    } else {
      shared = false; // counted and stepped through, never painted
    }
  }
  return shared || null;
}

// Every occurrence of query in the text nodes under root, in document order,
// up to the cap, as static ranges added to ranges and painted. Static ranges
// cost nothing when the document changes later.
export function markText(root, query, ranges, cap = MARK_CAP) {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
    acceptNode: (n) => (n.parentNode && SKIP.has(n.parentNode.nodeName) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  const hl = highlights();
  for (let node = walker.nextNode(); node && ranges.length < cap; node = walker.nextNode()) {
    for (const [start, end] of occurrences(node.data, query, cap - ranges.length)) {
      const r = new StaticRange({ startContainer: node, startOffset: start, endContainer: node, endOffset: end });
      ranges.push(r);
      if (hl) hl.all.add(r);
    }
  }
  return ranges;
}

// Stops painting the ranges and empties the list.
export function unmark(ranges) {
  const hl = highlights();
  if (hl) for (const r of ranges) {
    hl.all.delete(r);
    hl.cur.delete(r);
  }
  ranges.length = 0;
}

// Paints range as the current match (null: none) in place of old.
export function setCurrent(old, range) {
  const hl = highlights();
  if (!hl) return;
  if (old) hl.cur.delete(old);
  if (range) hl.cur.add(range);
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
