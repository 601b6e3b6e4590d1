// The views of the kinds that need little: Markdown, Word text, audio,
// video and the notice for files Folioquill does not show.
import { h } from "../../ui/dom.js";
import { callHost } from "../../ui/host.js";
import { notice, plainText } from "../../ui/notice.js";
import { createLatest } from "../../core/latest.js";

const renders = createLatest();
const done = { destroy() {} };

const openOutside = (doc) => ["Open in its application", () => callHost("lkOpenExternal", doc.path)];
const showInFolder = (doc) => ["Show in folder", () => callHost("lkReveal", doc.path)];

function markdownView(doc, body) {
  // Markdown the host could not render in time: its notice, and the text as it is.
  if (doc.notice && !doc.dirty) {
    const sentence = doc.notice.charAt(0).toUpperCase() + doc.notice.slice(1) + ". ";
    body.append(notice(sentence, []));
    const pre = plainText(body, doc.content ?? "");
    return { destroy() {}, docEl: () => pre };
  }
  const article = h("article", "doc");
  let alive = true;
  if (doc.dirty && doc.editorText !== null) {
    // the unsaved text, rendered; the saved rendering if that fails
    const latest = renders.begin(doc.id);
    const show = (html) => {
      if (alive && latest()) article.innerHTML = html;
    };
    callHost("lkRender", doc.editorText, doc.path).then(
      (html) => show(typeof html === "string" ? html : String(html ?? "")),
      () => show(doc.html || ""),
    );
  } else {
    renders.drop(doc.id);
    article.innerHTML = doc.html || "";
  }
  body.append(article);
  return {
    docEl: () => article,
    destroy() {
      alive = false;
    },
  };
}

function docxView(doc, body) {
  body.append(notice("Word document shown as plain text. ", [openOutside(doc)]));
  const pre = plainText(body, doc.text ?? "");
  return { destroy() {}, docEl: () => pre };
}

function mediaView(doc, body) {
  const wrap = h("div", "mediawrap");
  const media = document.createElement(doc.kind === "video" ? "video" : "audio");
  media.controls = true;
  media.preload = "metadata";
  media.src = doc.url;
  wrap.append(media);
  body.append(wrap);
  return {
    destroy() {
      media.pause();
    },
  };
}

function otherView(doc, body) {
  body.append(notice("Folioquill does not show this file type. ", [openOutside(doc), showInFolder(doc)]));
  return done;
}

export function registerBasicViews(views) {
  views.register("md", "view", markdownView);
  views.register("docx", "view", docxView);
  views.register("audio", "view", mediaView);
  views.register("video", "view", mediaView);
  views.register("*", "view", otherView);
}
