// An HTML document: its source with line numbers beside the page itself,
// shown in a frame where no script runs.
import { h, button, scrollPane } from "../../ui/dom.js";
import { viewWithHighlighter } from "../../ui/highlighter.js";
import { callHost } from "../../ui/host.js";
import { toastError } from "../../ui/toast.js";
import { htmlMode, usesScripts, gutterText, COLOUR_LIMIT } from "../../core/html.js";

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

function htmlView(doc, body, ctx) {
  return viewWithHighlighter(() => htmlViewNow(doc, body, ctx));
}

function htmlViewNow(doc, body, { store, settings, setScroll }) {
  const text = String(doc.editorText ?? doc.content ?? "");
  const current = htmlMode(settings.state);
  const view = h("div", "codeview " + current);

  const bar = h("div", "codebar");
  bar.append(h("span", "lang", "HTML \u00b7 scripts are off in the preview"));
  if (usesScripts(text)) {
    bar.append(
      button("Open in browser", "This page uses scripts; the browser runs them", () => {
        callHost("lkOpenExternal", doc.path).catch((e) => toastError(e));
      }, "plain"),
    );
  }
  const seg = h("span", "seg");
  for (const [label, mode, title] of [
    ["Source", "raw", "Only the source"],
    ["Split", "split", "Source and page side by side"],
    ["Preview", "pretty", "Only the page"],
  ]) {
    const b = button(label, title, () => {
      settings.set("htmlView", mode);
      view.className = "codeview " + mode;
      for (const other of seg.children) other.classList.toggle("on", other === b);
    });
    b.dataset.v = mode;
    if (mode === current) b.classList.add("on");
    seg.append(b);
  }
  bar.append(seg);

  const raw = scrollPane("raw", "HTML source");
  const pre = h("pre", "src hljs");
  const code = h("code");
  colour(code, text);
  pre.append(code);
  raw.append(h("div", "gutter", gutterText(text)), pre);

  const fmt = scrollPane("fmt", "HTML preview");
  const frame = h("iframe", "frame");
  frame.setAttribute("sandbox", "allow-same-origin");
  frame.src = doc.url;
  frame.title = doc.name;
  fmt.append(frame);

  view.append(bar, raw, fmt);
  body.append(view);
  store.update(doc.id, { langName: "HTML" });
  raw.addEventListener("scroll", () => setScroll(raw.scrollTop));
  requestAnimationFrame(() => {
    const now = store.get(doc.id);
    if (now) raw.scrollTop = now.scroll;
  });
  return { docEl: () => code, destroy() {} };
}

export function registerHtmlView(views) {
  views.register("html", "view", htmlView);
}
