// An HTML document: its source with line numbers beside the page itself,
// shown in a frame where no script runs.
import { ctx } from "./ctx.js";
import { h, button } from "./dom.js";
import { callHost } from "./host.js";
import { toastError } from "./toast.js";
import { saveState } from "./persist.js";

const MODES = ["raw", "split", "pretty"];
export const COLOUR_LIMIT = 1500000;

export function htmlMode(state) {
  return MODES.includes(state.htmlView) ? state.htmlView : "split";
}

export function usesScripts(text) {
  return /<script[\s>]/i.test(text);
}

export function gutterText(text) {
  const n = text.split("\n").length;
  let out = "";
  for (let i = 1; i <= n; i++) out += i === n ? String(i) : i + "\n";
  return out;
}

function colour(code, text) {
  const lib = globalThis.hljs;
  if (lib && typeof lib.highlight === "function" && text.length <= COLOUR_LIMIT) {
    try {
      code.innerHTML = lib.highlight(text, { language: "xml", ignoreIllegals: true }).value;
      return;
    } catch {
      // plain text below
    }
  }
  code.textContent = text;
}

export function buildHtmlView(tab, body) {
  const text = String(tab.editorText ?? tab.content ?? "");
  const view = h("div", "codeview " + htmlMode(ctx.state));

  const bar = h("div", "codebar");
  bar.append(h("span", "lang", "HTML \u00b7 scripts are off in the preview"));
  if (usesScripts(text)) {
    bar.append(
      button("Open in browser", "This page uses scripts; the browser runs them", () => {
        callHost("lkOpenExternal", tab.path).catch((e) => toastError(e));
      }, "plain"),
    );
  }
  const seg = h("span", "seg");
  const current = htmlMode(ctx.state);
  for (const [label, mode, title] of [
    ["Source", "raw", "Only the source"],
    ["Split", "split", "Source and page side by side"],
    ["Preview", "pretty", "Only the page"],
  ]) {
    const b = button(label, title, () => {
      ctx.state.htmlView = mode;
      saveState();
      view.className = "codeview " + mode;
      for (const other of seg.children) other.classList.toggle("on", other === b);
    });
    b.dataset.v = mode;
    if (mode === current) b.classList.add("on");
    seg.append(b);
  }
  bar.append(seg);

  const raw = h("div", "raw");
  const pre = h("pre", "src hljs");
  const code = h("code");
  colour(code, text);
  pre.append(code);
  raw.append(h("div", "gutter", gutterText(text)), pre);

  const fmt = h("div", "fmt");
  const frame = h("iframe", "frame");
  frame.setAttribute("sandbox", "allow-same-origin");
  frame.src = tab.url;
  frame.title = tab.name;
  fmt.append(frame);

  view.append(bar, raw, fmt);
  body.append(view);
  tab.docEl = code;
  tab.langName = "HTML";
  raw.addEventListener("scroll", () => {
    if (tab.mode === "view" && tab.body === body) tab.scroll = raw.scrollTop;
  });
  requestAnimationFrame(() => {
    raw.scrollTop = tab.scroll;
  });
}
