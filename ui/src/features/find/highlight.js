// The matches of every find bar as ranges painted through two named
// highlights ("fm" all of them, "fm-cur" the current ones) instead of
// elements: the document is never changed, so a search of a large document
// lays nothing out again, and clearing leaves every node as it was.
// A search keeps its matches as plain numbers; a range is made and painted
// only for the matches near the screen, and for more as they scroll into
// sight, since making and painting thousands of ranges costs several times
// the search itself.
import { occurrences, MARK_CAP, spanNear } from "../../core/find.js";

// text never searched: scripts, styles and the editor's own lines
const SKIP = new Set(["SCRIPT", "STYLE", "TEXTAREA"]);
export const ALL = "fm";
export const CURRENT = "fm-cur";
// up to this many matches are painted at once, wherever they are
const EAGER = 200;

const lists = new Set(); // the lists with matches
let all = null; // the highlight of the painted matches, once made
let cur = null; // the highlight of the current matches, once made

function registry() {
  const reg = globalThis.CSS && globalThis.CSS.highlights;
  return reg && typeof globalThis.Highlight === "function" ? reg : null;
}

// The matches of one bar, in document order: text node and offsets of each,
// its range made when first asked for.
export class Matches {
  constructor() {
    this.root = null;
    this.nodes = [];
    this.starts = [];
    this.ends = [];
    this.ranges = [];
    this.painted = new Set(); // the ranges in the "fm" highlight
  }

  get length() {
    return this.nodes.length;
  }

  range(i) {
    if (!(i >= 0 && i < this.nodes.length)) return null;
    let r = this.ranges[i];
    if (!r) {
      const node = this.nodes[i];
      r = this.ranges[i] = new StaticRange({ startContainer: node, startOffset: this.starts[i], endContainer: node, endOffset: this.ends[i] });
    }
    return r;
  }

  push(node, start, end) {
    this.nodes.push(node);
    this.starts.push(start);
    this.ends.push(end);
  }

  clear() {
    this.root = null;
    this.nodes.length = 0;
    this.starts.length = 0;
    this.ends.length = 0;
    this.ranges.length = 0;
    this.painted.clear();
  }
}

// Every occurrence of query in the text nodes under root, in document order,
// up to the cap, added to list; paintNear() paints them.
export function markText(root, query, list, cap = MARK_CAP) {
  // the walk tests the parent itself: a filter called back for each node
  // costs more than the search
  const q = String(query ?? "").toLowerCase();
  if (!q) return list;
  // editors are looked for once, so a document without one costs no ancestor walks
  const editors = Array.from(root.querySelectorAll ? root.querySelectorAll(".cm-editor") : []);
  const skipped = (node) => {
    const parent = node.parentNode;
    return !!parent && (SKIP.has(parent.nodeName) || (editors.length > 0 && editors.some((e) => e.contains(node))));
  };
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node && list.length < cap; node = walker.nextNode()) {
    const text = node.data;
    const low = text.toLowerCase();
    let j = low.indexOf(q);
    if (j === -1 || skipped(node)) continue;
    if (low.length !== text.length) {
      // lower-casing moved positions: the careful mapping
      for (const [start, end] of occurrences(text, q, cap - list.length)) list.push(node, start, end);
      continue;
    }
    for (; j !== -1 && list.length < cap; j = low.indexOf(q, j + q.length)) list.push(node, j, j + q.length);
  }
  if (list.length) {
    list.root = root;
    lists.add(list);
    watch(list);
  }
  return list;
}

function paint(list, i) {
  const r = list.range(i);
  if (list.painted.has(r)) return;
  list.painted.add(r);
  all.add(r);
}

// Where a match is on screen: the box of the element holding it when that
// is no taller than the screen (measuring an element costs much less than
// measuring text, and the band it decides on is as good), else its own box.
// Text inside a part the engine skips (content-visibility) has no box: the
// nearest ancestor that has one stands for it.
const probe = typeof document !== "undefined" ? document.createRange() : null;
function boxOf(list, i) {
  const node = list.nodes[i];
  const parent = node.parentElement;
  if (parent) {
    const r = parent.getBoundingClientRect();
    if ((r.width || r.height) && r.height <= innerHeight) return r;
  }
  probe.setStart(node, list.starts[i]);
  probe.setEnd(node, list.ends[i]);
  let r = probe.getBoundingClientRect();
  for (let el = parent; !r.width && !r.height && el; el = el.parentElement) {
    r = el.getBoundingClientRect();
    if (el === list.root) break;
  }
  return r;
}

// Paints the matches of list on the screen and a screen's height above and
// below it; every match when there are few. near: the index of a match on
// screen, if one is known.
export function paintNear(list, near = -1) {
  const reg = registry();
  if (!reg || !list.length || !list.root || !list.root.isConnected) return; // counted and stepped through, never painted
  if (!all) all = new Highlight();
  if (reg.get(ALL) !== all) reg.set(ALL, all);
  if (list.length <= EAGER) {
    for (let i = 0; i < list.length; i++) paint(list, i);
    return;
  }
  // a hidden view has no box; it is painted when it shows (see watch)
  const shown = list.root.getBoundingClientRect();
  if (!shown.width && !shown.height) return;
  const h = innerHeight;
  const [a, b] = spanNear(list.length, (i) => boxOf(list, i), -h, 2 * h, near);
  for (let i = a; i < b; i++) paint(list, i);
}

// Scrolling anywhere, or a view showing or changing size, paints what came
// near the screen, once a frame.
let pending = false;
function update() {
  if (pending) return;
  pending = true;
  requestAnimationFrame(() => {
    pending = false;
    for (const list of lists) if (list.painted.size < list.length) paintNear(list);
  });
}
let resized = null;
let listening = false;
function watch(list) {
  if (!listening && typeof addEventListener === "function") {
    listening = true;
    addEventListener("scroll", update, { capture: true, passive: true });
  }
  if (!resized && typeof ResizeObserver === "function") resized = new ResizeObserver(update);
  if (resized) resized.observe(list.root);
}

// Stops painting the list's matches and empties it.
export function unmark(list) {
  if (cur) list.ranges.forEach((r) => cur.delete(r));
  if (all) {
    if (all.size === list.painted.size) all.clear();
    else for (const r of list.painted) all.delete(r);
  }
  if (lists.delete(list) && resized && ![...lists].some((l) => l.root === list.root)) resized.unobserve(list.root);
  list.clear();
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
