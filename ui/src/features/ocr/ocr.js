// Reading the text in a picture: the request and its matching by id, the
// recognised text panel, the marks over the picture, and the links found in
// the lines. The image view hands in its state (see createOcr's uses).
import { h, button } from "../../ui/dom.js";
import { roving } from "../../ui/roving.js";
import { announce } from "../../ui/toast.js";
import { callHost, errText } from "../../ui/host.js";
import { copyText, openExternal } from "../../ui/clipboard.js";
import { lineEntities, markBox, mapsUrl, ocrSummary, webSearchUrl } from "../../core/entities.js";

// Answers nobody waits for any more (a request refused meanwhile) are ignored.
const waiting = new Map();
let nextId = 1;

export function ocrDone(id, result) {
  const next = waiting.get(id);
  if (!next) return;
  waiting.delete(id);
  next(result);
}

const FLASH_MS = 1200;

function flash(el) {
  el.classList.add("cur");
  setTimeout(() => el.classList.remove("cur"), FLASH_MS);
}

// The panel anew under its heading. A focus inside (Read again) would go
// with the old content: the heading takes it.
function refill(box, ...content) {
  const had = box.contains(document.activeElement);
  const heading = h("h4", null, "Text in the picture");
  heading.tabIndex = -1;
  box.replaceChildren(heading, ...content);
  if (had) heading.focus();
}

// A view's part in recognition: view = { st, path(), current() } where st
// is the image view state ({ ocr, busy, els: { ocrbox, layer, stage, side } })
// and current() tells whether the tab still shows that state.
export function analyzeImage(view) {
  const st = view.st;
  if (st.busy || !st.els) return;
  st.busy = true;
  const box = st.els.ocrbox;
  box.classList.remove("hidden");
  refill(box, h("div", "empty", "Reading the text\u2026"));
  const id = nextId++;
  waiting.set(id, (result) => {
    st.busy = false;
    if (!view.current()) return; // stepped to another picture meanwhile
    st.ocr = result && typeof result === "object" ? result : { error: "the OCR engine gave no readable answer", lines: [] };
    renderOcr(view);
    announce(ocrAnnouncement(st.ocr));
  });
  callHost("lkOcr", view.path(), id).catch((e) => {
    st.busy = false;
    waiting.delete(id);
    st.ocr = { error: errText(e), lines: [] };
    if (view.current()) {
      renderOcr(view);
      announce(ocrAnnouncement(st.ocr));
    }
  });
}

// The line's text with its entities as links; answers the entities.
export function linkify(text, row) {
  const line = String(text ?? "");
  const entities = lineEntities(line);
  let at = 0;
  for (const e of entities) {
    if (e.start > at) row.append(document.createTextNode(line.slice(at, e.start)));
    const a = h("a", "ent " + e.kind, e.icon + " " + e.text);
    a.href = "#";
    a.title = e.label;
    a.addEventListener("click", (ev) => {
      ev.preventDefault();
      ev.stopPropagation();
      openExternal(e.link);
    });
    row.append(a);
    at = e.end;
  }
  if (at < line.length) row.append(document.createTextNode(line.slice(at)));
  return entities;
}

export function flashBox(view, i) {
  if (!view.st.els) return;
  const mark = view.st.els.layer.querySelector('.ocrmark[data-i="' + i + '"]');
  if (!mark) return;
  mark.scrollIntoView({ block: "center", inline: "center" });
  flash(mark);
}

function ocrAnnouncement(r) {
  if (r.error) return "Text recognition failed: " + r.error;
  const n = Array.isArray(r.lines) ? r.lines.length : 0;
  return n ? "Text recognised: " + ocrSummary(n, 0, r.lang) : "No text was found in this picture.";
}

export function renderOcr(view) {
  const st = view.st;
  const r = st.ocr;
  if (!r || !st.els) return;
  const { ocrbox: box, layer } = st.els;
  box.classList.remove("hidden");
  refill(box);
  layer.replaceChildren();
  if (r.error) {
    box.append(h("div", "empty", r.error));
    return;
  }
  const lines = Array.isArray(r.lines) ? r.lines : [];
  if (!lines.length) {
    box.append(h("div", "empty", "No text was found in this picture."));
    return;
  }
  const tools = h("div", "ocrtools");
  const summary = h("span", "muted");
  tools.append(
    button("Copy all text", null, () => copyText(r.text, "Text copied")),
    button("Read again", null, () => analyzeImage(view)),
    summary,
  );
  const list = h("div", "ocrlines");
  list.setAttribute("role", "list");
  list.setAttribute("aria-label", "Lines of text");
  // the rows are one Tab stop; Up and Down move, Enter shows the line in the picture
  const keys = roving(list, ".ocrline", { vertical: true, horizontal: false, activate: (row) => flashBox(view, Number(row.dataset.i)) });
  let links = 0;
  lines.forEach((line, i) => {
    const text = String(line?.text ?? "");
    const row = h("div", "ocrline");
    row.setAttribute("role", "listitem");
    row.dataset.i = String(i);
    const entities = linkify(text, row);
    links += entities.length;
    const acts = h("span", "acts");
    const act = (label, title, run) =>
      button(label, title, (ev) => {
        ev.stopPropagation();
        run();
      });
    acts.append(
      act("\u29c9", "Copy this line", () => copyText(text, "Line copied")),
      act("\uD83D\uDCCD", "Find this line on Google Maps", () => openExternal(mapsUrl(text))),
      act("\uD83D\uDD0D", "Search the web for this line", () => openExternal(webSearchUrl(text))),
    );
    row.append(acts);
    row.addEventListener("click", () => flashBox(view, i));
    list.append(row);

    const place = markBox(line, r.width, r.height);
    if (!place) return;
    const mark = h("div", entities.length ? "ocrmark link" : "ocrmark");
    mark.dataset.i = String(i);
    mark.style.left = place.left + "%";
    mark.style.top = place.top + "%";
    mark.style.width = place.width + "%";
    mark.style.height = place.height + "%";
    mark.title = entities.length ? text + "\n" + entities.map((e) => e.label).join("\n") : text;
    // the stage's drag and double-click never see a click on a mark
    for (const type of ["mousedown", "dblclick"]) mark.addEventListener(type, (ev) => ev.stopPropagation());
    mark.addEventListener("click", (ev) => {
      ev.stopPropagation();
      if (entities.length === 1) {
        openExternal(entities[0].link);
        return;
      }
      row.scrollIntoView({ block: "center" });
      flash(row);
    });
    layer.append(mark);
  });
  summary.textContent = ocrSummary(lines.length, links, r.lang);
  box.append(tools, list);
  keys.refresh();
  st.docEl = list;
}
