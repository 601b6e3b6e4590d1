// The view of text documents: code and data files as the file with line
// numbers beside a coloured copy (JSON pretty-printed), anything else as
// plain text. Both panes are plain elements, so find can mark their text.
import { h, button } from "../../ui/dom.js";
import { plainText } from "../../ui/notice.js";
import { gutterText } from "../../core/html.js";
import {
  COLOUR_LIMIT, hasLibrary, chooseLang, shownText, codeMode, displayName, barText, followTop,
} from "../../core/code.js";
import { PAGE_LIMIT, colourNow, colourLater, knowsGrammar } from "./colour.js";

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

// Inserts pieces of markup into a detached copy of code, one piece per frame,
// and puts the copy in place once it is whole.
function insertPieces(code, pieces, alive, done) {
  const next = code.cloneNode(false);
  let i = 0;
  const step = () => {
    if (!alive()) return;
    next.insertAdjacentHTML("beforeend", pieces[i++]);
    if (i < pieces.length) {
      requestAnimationFrame(step);
      return;
    }
    code.replaceWith(next);
    done(next);
  };
  step();
}

// Builds the code view into body; false when the caller must show plain text.
export function buildCodeView(doc, body, lang, detected, { store, settings, setScroll }) {
  const lib = globalThis.hljs;
  if (!hasLibrary(lib)) return null;
  const text = String(doc.editorText ?? doc.content ?? "");
  if (text.length > COLOUR_LIMIT) return null;
  const shown = shownText(lang, text.replace(/\r\n/g, "\n"));
  const later = shown.text.length > PAGE_LIMIT;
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

  const raw = h("div", "raw");
  raw.append(h("div", "gutter", gutterText(text)), h("pre", "src", text));
  const fmt = h("div", "fmt");
  const pre = h("pre", "src hljs");
  let code = h("code");
  if (later) {
    // the copy as it stands until its colours are ready
    code.textContent = shown.text;
    code.dataset.colouring = "1";
    colourLater(shown.text, lang, lib).then(
      (pieces) => {
        insertPieces(code, pieces, () => alive, (next) => {
          delete next.dataset.colouring;
          code = next;
        });
      },
      () => {
        if (alive) delete code.dataset.colouring;
      },
    );
  } else {
    code.innerHTML = html;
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
  const text = String(doc.editorText ?? doc.content ?? "");
  const { lang, detected } = chooseLang(doc.name ?? "", text);
  const built = lang ? buildCodeView(doc, body, lang, detected, ctx) : null;
  if (built) return built;
  const pre = plainText(body, text);
  return { docEl: () => pre, destroy() {} };
}

export function registerCodeView(views) {
  views.register("text", "view", textView);
}
