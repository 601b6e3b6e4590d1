// The pane of a tab and the view each kind of document gets in it.
import { h, button } from "./dom.js";
import { callHost } from "./host.js";
import { toastError } from "./toast.js";
import { findBar } from "./find.js";
import { buildEditor } from "./editor.js";
import { buildTextCodeView } from "./codeview.js";
import { buildImageView } from "./image.js";
import { buildFontSheet } from "./font.js";
import { buildHtmlView } from "./htmlview.js";

export function notice(text, actions = []) {
  const el = h("div", "notice");
  el.append(h("span", null, text));
  for (const [label, run] of actions) {
    el.append(
      button(label, null, () => {
        Promise.resolve()
          .then(run)
          .catch((e) => toastError(e));
      }),
    );
  }
  return el;
}

const openOutside = (tab) => ["Open in its application", () => callHost("lkOpenExternal", tab.path)];
const showInFolder = (tab) => ["Show in folder", () => callHost("lkReveal", tab.path)];

function buildMarkdown(tab, body) {
  const article = h("article", "doc");
  if (tab.dirty && tab.editorText !== null) {
    // the unsaved text, rendered; the saved rendering if that fails
    callHost("lkRender", tab.editorText, tab.path).then(
      (html) => {
        article.innerHTML = typeof html === "string" ? html : String(html ?? "");
      },
      () => {
        article.innerHTML = tab.html || "";
      },
    );
  } else {
    article.innerHTML = tab.html || "";
  }
  body.append(article);
  tab.docEl = article;
}

function plainText(tab, body, text) {
  const pre = h("pre", "plain", text);
  body.append(pre);
  tab.docEl = pre;
}

function buildMedia(tab, body) {
  const wrap = h("div", "mediawrap");
  const media = document.createElement(tab.kind === "video" ? "video" : "audio");
  media.controls = true;
  media.preload = "metadata";
  media.src = tab.url;
  wrap.append(media);
  body.append(wrap);
}

function buildView(tab, body) {
  switch (tab.kind) {
    case "md":
      buildMarkdown(tab, body);
      break;
    case "text": {
      if (!buildTextCodeView(tab, body)) plainText(tab, body, tab.editorText ?? tab.content ?? "");
      break;
    }
    case "html":
      buildHtmlView(tab, body);
      break;
    case "pdf": {
      const frame = h("iframe", "frame");
      frame.src = tab.url;
      frame.title = tab.name;
      body.append(frame);
      break;
    }
    case "image":
      buildImageView(tab, body);
      break;
    case "docx":
      body.append(notice("Word document shown as plain text. ", [openOutside(tab)]));
      plainText(tab, body, tab.text ?? "");
      break;
    case "font":
      buildFontSheet(tab, body);
      break;
    case "audio":
    case "video":
      buildMedia(tab, body);
      break;
    default:
      body.append(notice("Folioquill does not show this file type. ", [openOutside(tab), showInFolder(tab)]));
  }
}

// Builds the pane anew; whatever must outlive this lives in the tab record.
export function renderPane(tab) {
  const pane = tab.pane;
  pane.replaceChildren();
  tab.find = findBar(tab);
  pane.append(tab.find.bar);
  const body = h("div", "body");
  body.tabIndex = -1;
  pane.append(body);
  tab.body = body;
  tab.docEl = null;
  tab.ta = null;
  tab.previewEl = null;
  tab.langName = "";
  tab.setCodeView = null;
  body.addEventListener("scroll", () => {
    if (tab.mode === "view" && tab.body === body) tab.scroll = body.scrollTop;
  });
  if (tab.mode === "edit") {
    buildEditor(tab, body);
    return;
  }
  buildView(tab, body);
  requestAnimationFrame(() => {
    body.scrollTop = tab.scroll;
  });
}

