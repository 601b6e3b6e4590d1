// The view of text documents: code and data files as the file with line
// numbers beside a coloured copy (JSON pretty-printed), anything else as
// plain text. Both panes are plain elements, so find can mark their text.
// Each pane is a column of blocks of lines that the engine lays out only
// while on screen (content-visibility), so a large file costs little to show.
import { h, button, scrollPane } from "../../ui/dom.js";
import { viewWithHighlighter } from "../../ui/highlighter.js";
import { plainText } from "../../ui/notice.js";
import {
  COLOUR_LIMIT, hasLibrary, langOf, examinesContent, shownText, codeMode, displayName, barText, followTop, textBlocks,
  splitMarkup, BLOCK_LINES,
} from "../../core/code.js";
import { PAGE_LIMIT, colourNow, colourLater, knowsGrammar, detectLater, detectedBefore } from "./colour.js";

const MODES = [
  ["Raw", "raw", "Only the file as it is"],
  ["Split", "split", "Both side by side"],
  ["Formatted", "pretty", "Only the coloured copy"],
];
const LEAD_MS = 120;

// Couples two scrolling panes: the one the user scrolls leads for a moment,
// and the echo of the other's scroll is ignored meanwhile.
export function syncScroll(a, b, onScroll) {
  let leader = null;
  let timer = 0;
  const follow = (me, other) => () => {
    if (leader && leader !== me) return;
    leader = me;
    clearTimeout(timer);
    timer = setTimeout(() => {
      leader = null;
    }, LEAD_MS);
    other.scrollTop = followTop(me.scrollTop, me.scrollHeight - me.clientHeight, other.scrollHeight - other.clientHeight);
    other.scrollLeft = me.scrollLeft;
    if (onScroll) onScroll(me.scrollTop);
  };
  a.addEventListener("scroll", follow(a, b));
  b.addEventListener("scroll", follow(b, a));
}

// A block of count lines, sized before it is laid out: its height is exact
// (every line is one line high), its width that of its longest line.
function block(count, cols) {
  const b = h("div", "cb");
  b.style.containIntrinsicSize = `auto ${cols}ch auto ${count * 1.5}em`;
  return b;
}

// The blocks of a text, plain, and of its gutter.
function plainBlocks(blocks) {
  return blocks.map((x) => {
    const b = block(x.count, x.cols);
    b.textContent = x.text;
    return b;
  });
}

function gutterBlocks(blocks) {
  const width = String(blocks.length ? blocks[blocks.length - 1].first + blocks[blocks.length - 1].count : 1).length;
  return blocks.map((x, k) => {
    const b = block(x.count, width);
    const n = [];
    for (let i = 0; i < x.count; i++) n.push(x.first + i);
    // each block's text ends its last line, as the text's own blocks do
    b.textContent = n.join("\n") + (k < blocks.length - 1 ? "\n" : "");
    return b;
  });
}

// Puts the coloured pieces into their blocks: those on screen at once, the
// others one per task, nearest to what is shown first, so the page keeps
// answering. onShown runs once the blocks on screen are coloured, onDone once
// all are.
function colourBlocks(blocks, pieces, scroller, alive, onShown, onDone) {
  const left = new Set();
  for (let i = 0; i < Math.min(blocks.length, pieces.length); i++) left.add(i);
  const put = (i) => {
    left.delete(i);
    blocks[i].innerHTML = pieces[i];
  };
  // the blocks in view, from the scroll position: every block but the last is BLOCK_LINES lines high
  const inView = () => {
    const lh = parseFloat(getComputedStyle(scroller.querySelector("pre")).lineHeight) || 19.5;
    const per = BLOCK_LINES * lh;
    const a = Math.floor(scroller.scrollTop / per);
    const b = Math.floor((scroller.scrollTop + scroller.clientHeight) / per);
    return [a, b];
  };
  const [a, b] = inView();
  for (let i = a; i <= b; i++) if (left.has(i)) put(i);
  onShown();
  const step = () => {
    if (!alive()) return;
    if (!left.size) {
      onDone();
      return;
    }
    const [c] = inView();
    let best = -1;
    for (const i of left) if (best === -1 || Math.abs(i - c) < Math.abs(best - c)) best = i;
    put(best);
    setTimeout(step, 0);
  };
  setTimeout(step, 0);
}

// Builds the code view into body; false when the caller must show plain text.
export function buildCodeView(doc, body, lang, detected, { store, settings, setScroll }) {
  const lib = globalThis.hljs;
  if (!hasLibrary(lib)) return null;
  const text = String(doc.editorText ?? doc.content ?? "");
  if (text.length > COLOUR_LIMIT) return null;
  const shown = shownText(lang, text.replace(/\r\n/g, "\n"));
  // a grammar the content chose is a guess: a text it copes badly with must not hold the page
  const later = shown.text.length > PAGE_LIMIT || detected;
  let html = "";
  if (later) {
    if (!knowsGrammar(lang, lib)) return null;
  } else {
    try {
      html = colourNow(shown.text, lang, lib);
    } catch {
      return null;
    }
  }

  let alive = true;
  // the colours are asked for before the panes are built, so that building
  // them overlaps the colouring instead of coming before it
  const colours = later ? colourLater(shown.text, lang, lib) : null;
  const name = displayName(lang, lib);
  const view = h("div", "codeview " + codeMode(settings.state));
  const bar = h("div", "codebar");
  bar.append(h("span", "lang", barText(name, shown.pretty, detected)));
  const seg = h("span", "seg");
  const setCodeView = (mode) => {
    if (!MODES.some(([, m]) => m === mode)) return;
    view.className = "codeview " + mode;
    for (const b of seg.children) b.classList.toggle("on", b.dataset.v === mode);
  };
  for (const [label, mode, title] of MODES) {
    const b = button(label, title, () => {
      settings.set("codeView", mode);
      setCodeView(mode);
    });
    b.dataset.v = mode;
    seg.append(b);
  }
  bar.append(seg);
  setCodeView(codeMode(settings.state));

  const raw = scrollPane("raw", name + " source");
  const rawBlocks = textBlocks(text);
  const gutter = h("div", "gutter");
  gutter.append(...gutterBlocks(rawBlocks));
  const src = h("pre", "src");
  src.append(...plainBlocks(rawBlocks));
  raw.append(gutter, src);
  const fmt = scrollPane("fmt", name + " formatted");
  const pre = h("pre", "src hljs");
  const code = h("code");
  const shownBlocks = shown.text === text ? rawBlocks : textBlocks(shown.text);
  const blocks = plainBlocks(shownBlocks);
  code.append(...blocks);
  let ready = Promise.resolve();
  if (later) {
    // the copy as it stands until its colours are ready
    code.dataset.colouring = "1";
    ready = colours.then(
      (pieces) =>
        new Promise((resolve) => {
          if (!alive) return resolve();
          code.dataset.filling = "1";
          colourBlocks(blocks, pieces, fmt, () => alive, () => delete code.dataset.colouring, () => {
            delete code.dataset.filling;
            resolve();
          });
        }),
      () => {
        if (alive) delete code.dataset.colouring;
      },
    );
  } else {
    const pieces = splitMarkup(html, BLOCK_LINES);
    pieces.forEach((p, i) => {
      if (blocks[i]) blocks[i].innerHTML = p;
    });
  }
  pre.append(code);
  fmt.append(pre);
  view.append(bar, raw, fmt);
  body.append(view);
  store.update(doc.id, { langName: name });

  syncScroll(raw, fmt, setScroll);
  requestAnimationFrame(() => {
    const now = store.get(doc.id);
    if (!alive || !now) return;
    raw.scrollTop = now.scroll;
    fmt.scrollTop = now.scroll;
  });
  return {
    docEl: () => code,
    // the coloured blocks replace the plain ones' text nodes
    textReady: later ? () => ready : undefined,
    setCodeView,
    // matches are marked in the coloured copy, which Raw hides
    beforeFind() {
      if (codeMode(settings.state) !== "raw") return;
      settings.set("codeView", "split");
      setCodeView("split");
    },
    destroy() {
      alive = false;
    },
  };
}

function textView(doc, body, ctx) {
  return viewWithHighlighter(() => textViewNow(doc, body, ctx));
}

function textViewNow(doc, body, ctx) {
  const text = String(doc.editorText ?? doc.content ?? "");
  const name = doc.name ?? "";
  const lang = langOf(name);
  if (lang) return codeOrPlain(doc, body, lang, false, ctx, text);
  if (!examinesContent(name) || !hasLibrary(globalThis.hljs)) return plainView(body, text);
  const known = detectedBefore(text);
  if (known !== undefined) return codeOrPlain(doc, body, known, true, ctx, text);
  return plainUntilDetected(doc, body, ctx, text);
}

function plainView(body, text) {
  const pre = plainText(body, text);
  return { docEl: () => pre, destroy() {} };
}

function codeOrPlain(doc, body, lang, detected, ctx, text) {
  return (lang && buildCodeView(doc, body, lang, detected, ctx)) || plainView(body, text);
}

// A .txt file shows as plain text at once; when detection in its worker
// finds code, the code view takes its place.
function plainUntilDetected(doc, body, ctx, text) {
  let inner = plainView(body, text);
  const plain = inner.docEl();
  let alive = true;
  const upgraded = detectLater(text).then((lang) => {
    if (!alive || !lang) return;
    const built = buildCodeView(doc, body, lang, true, ctx);
    if (!built) return;
    plain.remove();
    inner = built;
  });
  return {
    docEl: () => inner.docEl(),
    // find searches again once the code view stands
    textReady: () => upgraded.then(() => (typeof inner.textReady === "function" ? inner.textReady() : undefined)),
    setCodeView: (mode) => (typeof inner.setCodeView === "function" ? inner.setCodeView(mode) : undefined),
    beforeFind: () => (typeof inner.beforeFind === "function" ? inner.beforeFind() : undefined),
    destroy() {
      alive = false;
      inner.destroy();
    },
  };
}

export function registerCodeView(views) {
  views.register("text", "view", textView);
}
