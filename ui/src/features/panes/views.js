// The views of the kinds that need little: Markdown, Word text, audio,
// video and the notice for files Folioquill does not show.
import { h } from "../../ui/dom.js";
import { callHost } from "../../ui/host.js";
import { notice, plainText } from "../../ui/notice.js";
import { createLatest } from "../../core/latest.js";
import { firstBlocks } from "../../core/firstscreen.js";

const renders = createLatest();
const done = { destroy() {} };

// Puts html into article in two steps when it is long: the first screens
// now, the rest after the next paint (at once in a hidden window, which does
// not paint). The wait for a frame is long because a start's first frame
// comes a few hundred milliseconds after its documents are built, and the
// rest's layout must not hold it back. Settles when all of it is in.
function fillInTwoSteps(article, html, alive) {
  const t = document.createElement("template");
  t.innerHTML = html;
  const nodes = [...t.content.childNodes];
  const k = firstBlocks(nodes.map((n) => n.textContent.length));
  if (k >= nodes.length) {
    article.replaceChildren(t.content);
    return Promise.resolve();
  }
  article.replaceChildren(...nodes.slice(0, k));
  return new Promise((resolve) => {
    let placed = false;
    const rest = () => {
      if (placed) return;
      placed = true;
      if (alive()) article.append(...nodes.slice(k));
      performance.mark("document rest");
      resolve();
    };
    requestAnimationFrame(() => setTimeout(rest, 0));
    setTimeout(rest, document.visibilityState === "hidden" ? 0 : 1000);
  });
}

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
  let complete = Promise.resolve();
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
    // a restored scroll position needs the whole height at once
    if (doc.scroll > 0) article.innerHTML = doc.html || "";
    else complete = fillInTwoSteps(article, doc.html || "", () => alive);
  }
  body.append(article);
  return {
    docEl: () => article,
    // settles once the whole document is in (find searches it again then)
    complete: () => complete,
    textReady: () => complete,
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

// The engine's media player reads web and blob addresses only, not the
// host's document door: the file comes through the door and plays from a blob.
function mediaView(doc, body) {
  const wrap = h("div", "mediawrap");
  const media = document.createElement(doc.kind === "video" ? "video" : "audio");
  media.controls = true;
  media.preload = "metadata";
  let blobURL = null;
  let gone = false;
  if (/^folioquill-doc:/.test(doc.url)) {
    fetch(doc.url)
      .then((r) => (r.ok ? r.blob() : Promise.reject(new Error(String(r.status)))))
      .then((blob) => {
        if (gone) return;
        blobURL = URL.createObjectURL(blob);
        media.src = blobURL;
      })
      .catch(() => {
        // the element shows its own error for the address
        if (!gone) media.src = doc.url;
      });
  } else {
    media.src = doc.url;
  }
  wrap.append(media);
  body.append(wrap);
  return {
    destroy() {
      gone = true;
      media.pause();
      if (blobURL) URL.revokeObjectURL(blobURL);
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
