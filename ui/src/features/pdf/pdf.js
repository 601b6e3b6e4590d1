// The PDF view: pages drawn by the host at the shown size, only near the
// visible part, under a text layer for selecting, copying and Find. Page
// sizes come first, so the scroll bar and the placeholders are right at once.
import { h, button } from "../../ui/dom.js";
import { callHost, errText } from "../../ui/host.js";
import { notice } from "../../ui/notice.js";
import {
  PAGE_GAP,
  fitZoom,
  stepZoom,
  pageBox,
  pictureWidth,
  printWidth,
  pageAddress,
  wordPlace,
  picturesToDrop,
  anchorAt,
  textRuns,
} from "../../core/pdflayout.js";

// Pictures kept beyond the near pages: a full-width page decodes to 10-15 MB,
// so only a few, for scrolling back a little without waiting.
const KEEP_PICTURES = 4;
// Text layers kept beyond the near pages when nothing holds them all.
const KEEP_TEXT = 2;
// Layers rebuilt from kept text before the page gets a turn to draw.
const TEXT_BATCH = 25;

// The engine's own viewer: the fallback when the host serves no pictures.
function frameView(doc, body) {
  const frame = h("iframe", "frame");
  frame.src = doc.url;
  frame.title = doc.name;
  body.append(frame);
  return { destroy() {} };
}

// The first page of a PDF named at start: the host has the page start
// loading its picture with the page's own document (window.lkFirstPicture),
// so by the time the view asks it is in and decoded. The view takes the
// element when the address is the one it would ask for.
function takeFirstPicture(url) {
  const pre = window.lkFirstPicture;
  if (!pre || pre.getAttribute("src") !== url) return null;
  window.lkFirstPicture = null;
  // one that failed is asked for again
  return pre.complete && !pre.naturalWidth ? null : pre;
}

// Lets the start's picture go when no view took it.
export function releaseFirstPicture() {
  window.lkFirstPicture = null;
}

// A page's picture element, as the view makes it or takes it over.
function asPagePicture(img) {
  img.className = "pdfimg";
  img.alt = "";
  img.draggable = false;
  img.decoding = "async";
  return img;
}

let measureCtx = null;
// The width of text at a font size of 100px in the text layer's font.
function textWidth100(text) {
  if (!measureCtx) {
    measureCtx = document.createElement("canvas").getContext("2d");
    measureCtx.font = "100px sans-serif";
  }
  return measureCtx.measureText(text).width;
}

function buildTextLayer(layer, lineRuns, size) {
  const frag = document.createDocumentFragment();
  lineRuns.forEach((runs, li) => {
    runs.forEach((run, ri) => {
      const p = wordPlace(run, size);
      const span = document.createElement("span");
      // the space inside the run's span, so selections copy it
      span.textContent = ri < runs.length - 1 ? run[4] + " " : run[4];
      const natural = textWidth100(run[4]) / 100; // per point of font size
      const sx = natural > 0 && p.size > 0 ? (run[2] / (natural * p.size)) : 1;
      span.style.cssText =
        `left:${p.left}%;top:${p.top}%;font-size:calc(var(--pt) * ${p.size});` + `transform:scaleX(${sx.toFixed(4)})`;
      frag.append(span);
    });
    if (li < lineRuns.length - 1) frag.append(document.createElement("br"));
  });
  layer.replaceChildren(frag);
}

function pdfView(doc, body, { store }) {
  const root = h("div", "pdfview");
  const bar = h("div", "pdfbar");
  const pagesEl = h("div", "pdfdoc");
  root.append(bar, pagesEl);
  body.append(root);

  let alive = true;
  let info = null; // { base, pages }
  let zoom = 1;
  let fit = true;
  let fallback = null;
  const pages = []; // { n, el, img, layer, shownWidth, wantWidth, text, runs }
  const near = new Set();
  let recent = [];
  let resizeWatch = null;
  let textDone = null;
  const textReady = new Promise((resolve) => (textDone = resolve));

  const zoomLabel = h("span", "pdfzoom");
  const pageLabel = h("span", "pdfpos");
  const fitBtn = button("Fit width", "Fit the page width (0)", () => setZoom("fit"));
  bar.append(
    button("\u2212", "Zoom out (-)", () => setZoom(stepZoom(zoom, -1))),
    zoomLabel,
    button("+", "Zoom in (+)", () => setZoom(stepZoom(zoom, 1))),
    fitBtn,
    pageLabel,
  );

  const ratio = () => window.devicePixelRatio || 1;

  function wantPicture(p) {
    const width = pictureWidth(info.pages[p.n - 1], zoom, ratio());
    if (p.shownWidth >= width && p.shownWidth <= width * 1.01) return;
    if (p.wantWidth === width) return;
    p.wantWidth = width;
    const url = pageAddress(info.base, doc.path, p.n, width, doc.mod);
    if (!p.img.getAttribute("src")) {
      const pre = takeFirstPicture(url);
      if (pre) {
        p.img.replaceWith(asPagePicture(pre));
        p.img = pre;
        if (pre.complete) {
          p.shownWidth = width;
          return;
        }
      } else {
        p.img.src = url;
      }
      p.img.onload = () => {
        if (p.wantWidth === width) p.shownWidth = width;
      };
      return;
    }
    // The old picture stays, stretched, until the sharp one is decoded.
    const next = new Image();
    next.src = url;
    // The helper lets its hold of the picture go either way, so a page
    // dropped later is not kept decoded by it.
    next.decode().then(
      () => {
        if (alive && p.wantWidth === width) {
          p.img.src = url;
          p.shownWidth = width;
        }
        next.removeAttribute("src");
      },
      () => next.removeAttribute("src"),
    );
  }

  function dropPicture(p) {
    p.img.removeAttribute("src");
    p.shownWidth = 0;
    p.wantWidth = 0;
  }

  function trimPictures() {
    const loaded = pages.filter((p) => p.img.getAttribute("src")).map((p) => p.n);
    for (const n of picturesToDrop(loaded, near, recent, near.size + KEEP_PICTURES)) dropPicture(pages[n - 1]);
  }

  // The pages within a screen's height above or below the view, worked
  // out from the scroll position (no observer: it waits for paints).
  function nearPages() {
    const top = body.scrollTop - body.clientHeight;
    const bottom = body.scrollTop + 2 * body.clientHeight;
    const out = [];
    // the first page ending below top, by bisection; then on while they start above bottom
    let lo = 0;
    let hi = pages.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      const el = pages[mid].el;
      if (el.offsetTop + el.offsetHeight < top) lo = mid + 1;
      else hi = mid;
    }
    for (let i = lo; i < pages.length && pages[i].el.offsetTop <= bottom; i++) out.push(pages[i].n);
    return out;
  }

  let updateTimer = 0;
  function update() {
    updateTimer = 0;
    // a hidden pane has no view; it is worked out again when shown
    if (!alive || !info || !pages.length || !body.clientHeight) return;
    near.clear();
    for (const n of nearPages()) {
      near.add(n);
      recent = [n, ...recent.filter((m) => m !== n)].slice(0, 64);
      wantPicture(pages[n - 1]);
    }
    trimPictures();
    trimText();
    if (textStarted) textFor(nearInOrder());
    showPosition();
  }
  const updateSoon = () => {
    if (!updateTimer) updateTimer = setTimeout(update, 30);
  };

  function showPosition() {
    if (!pages.length) return;
    const top = body.scrollTop + body.clientHeight / 3;
    let n = 1;
    for (const p of pages) {
      if (p.el.offsetTop <= top) n = p.n;
      else break;
    }
    pageLabel.textContent = `Page ${n} of ${pages.length}`;
  }

  function layout() {
    for (const p of pages) {
      const box = pageBox(info.pages[p.n - 1], zoom);
      p.el.style.width = box.width + "px";
      p.el.style.height = box.height + "px";
      p.el.style.setProperty("--pt", (zoom * 96) / 72 + "px");
    }
    zoomLabel.textContent = Math.round(zoom * 100) + "%";
    fitBtn.classList.toggle("on", fit);
  }

  function setZoom(z) {
    if (!info) return;
    const nextFit = z === "fit";
    const next = nextFit ? fitZoom(info.pages, body.clientWidth) : z;
    fit = nextFit;
    if (Math.abs(next - zoom) < 1e-4) {
      layout();
      return;
    }
    const tops = pages.map((p) => p.el.offsetTop);
    const heights = pages.map((p) => p.el.offsetHeight);
    const anchor = anchorAt(tops, heights, body.scrollTop, body.clientHeight);
    zoom = next;
    layout();
    const p = pages[anchor.index];
    if (p) body.scrollTop = p.el.offsetTop + anchor.frac * p.el.offsetHeight - body.clientHeight / 2;
    update();
  }

  // Text layers come for the pages near the view, as their pictures do, and
  // go when the page is far again: a layer costs the engine some 250 KB,
  // most of a long document's memory. Find and Select all hold every page's
  // (textForAll) until the find bar closes or the selection goes. A page's
  // text stays as its runs, a few KB, so a layer comes back without asking
  // the host. One call at a time, the nearest pages first.
  let textStarted = false;
  let textRunning = false;
  let textAll = false;
  let findHolds = false;
  let selectionHolds = false;
  const textQueue = [];
  function textFor(ns) {
    for (const n of ns) if (!pages[n - 1].text && !textQueue.includes(n)) textQueue.push(n);
    pumpText();
  }
  function dropText(p) {
    p.layer.replaceChildren();
    p.text = false;
  }
  function trimText() {
    if (textAll) return;
    const built = pages.filter((p) => p.text).map((p) => p.n);
    for (const n of picturesToDrop(built, near, recent, near.size + KEEP_TEXT)) dropText(pages[n - 1]);
  }
  // Find or Select all let go: the far layers go again.
  function releaseAll() {
    if (findHolds || selectionHolds || !textAll) return;
    textAll = false;
    textQueue.length = 0;
    update();
  }
  function onSelectionChange() {
    if (!selectionHolds) return;
    const sel = document.getSelection();
    if (sel && !sel.isCollapsed) return;
    selectionHolds = false;
    releaseAll();
  }
  // A Find opened again gets every layer at once from the kept runs, so the
  // search that follows sees all the text.
  function textNowFromRuns() {
    for (const p of pages) {
      if (!p.text && p.runs) {
        buildTextLayer(p.layer, p.runs, info.pages[p.n - 1]);
        p.text = true;
      }
    }
  }
  function nearInOrder() {
    return [...near].sort((a, b) => a - b);
  }
  function startText() {
    textStarted = true;
    textFor(nearInOrder());
  }
  function textForAll() {
    textAll = true;
    textNowFromRuns();
    startText();
    textFor(pages.map((p) => p.n));
  }
  async function pumpText() {
    if (textRunning || !textStarted) return;
    textRunning = true;
    let fromRuns = 0;
    while (alive && textQueue.length) {
      const p = pages[textQueue.shift() - 1];
      // a page scrolled past before its turn waits until it is near again
      if (p.text || (!textAll && !near.has(p.n))) continue;
      if (!p.runs) {
        try {
          const answer = await callHost("lkPdfText", doc.path, p.n);
          if (!alive) return;
          p.runs = (answer.lines || []).map(textRuns);
        } catch {
          // a page whose text cannot be read keeps an empty layer
          p.runs = [];
        }
        if (p.text || (!textAll && !near.has(p.n))) continue;
      } else if (++fromRuns % TEXT_BATCH === 0) {
        await new Promise((r) => setTimeout(r, 0));
        if (!alive) return;
        if (p.text) continue;
      }
      buildTextLayer(p.layer, p.runs, info.pages[p.n - 1]);
      p.text = true;
    }
    textRunning = false;
    if (textAll && pages.every((p) => p.text)) textDone();
  }
  function build(answer) {
    info = answer;
    if (!info.base) {
      fallback = frameView(doc, body);
      root.remove();
      return;
    }
    info.pages.forEach((size, i) => {
      const el = h("div", "pdfpage");
      el.dataset.page = String(i + 1);
      el.setAttribute("role", "group");
      el.setAttribute("aria-label", "Page " + (i + 1) + " of " + info.pages.length);
      el.style.setProperty("aspect-ratio", `${size[0]} / ${size[1]}`);
      const img = asPagePicture(document.createElement("img"));
      const layer = h("div", "pdftext");
      el.append(img, layer);
      pagesEl.append(el);
      pages.push({ n: i + 1, el, img, layer, shownWidth: 0, wantWidth: 0, text: false, runs: null });
    });
    // A pane made before it shows has no width yet: the documents' area
    // stands in, so the first page's picture is asked for at once.
    const hidden = !body.clientWidth;
    const area = hidden ? body.closest("#content")?.clientWidth || 0 : body.clientWidth;
    zoom = fitZoom(info.pages, area);
    layout();
    const saved = store.get(doc.id);
    if (saved && saved.scroll) body.scrollTop = saved.scroll;
    if (hidden && area && !(saved && saved.scroll)) wantPicture(pages[0]);
    // the position too, so the bar is whole in the frame that first shows the pages
    showPosition();
    update();
    body.addEventListener("scroll", updateSoon, { passive: true });
    body.addEventListener("wheel", onWheel, { passive: false });
    // a selection of everything copies every page's text
    body.addEventListener("keydown", (e) => {
      if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === "a") {
        selectionHolds = true;
        textForAll();
      }
    });
    document.addEventListener("selectionchange", onSelectionChange);
    let lastWidth = body.clientWidth;
    resizeWatch = new ResizeObserver(() => {
      if (body.clientWidth === lastWidth || !body.clientWidth) return updateSoon();
      lastWidth = body.clientWidth;
      if (fit) setZoom("fit");
      // the zoom may be the one worked out while hidden: the pages on screen still want pictures
      updateSoon();
    });
    resizeWatch.observe(body);
    // Text waits for the first picture, which matters more, until it is drawn.
    const first = pages[0].img;
    const start = () => requestAnimationFrame(() => setTimeout(() => alive && startText(), 0));
    if (first.complete && first.getAttribute("src")) start();
    else {
      let started = false;
      const once = () => {
        if (started) return;
        started = true;
        start();
      };
      for (const p of pages.slice(0, 3)) p.img.addEventListener("load", once, { once: true });
      setTimeout(once, 1500);
    }
  }

  function onWheel(e) {
    if (!e.ctrlKey || !info) return;
    e.preventDefault();
    setZoom(stepZoom(zoom, e.deltaY < 0 ? 1 : -1));
  }

  function showError(e) {
    root.replaceChildren(
      notice("Cannot show this PDF: " + errText(e) + ". ", [
        ["Open in its application", () => callHost("lkOpenExternal", doc.path)],
        ["Show in folder", () => callHost("lkReveal", doc.path)],
      ]),
    );
    textDone();
  }

  // The load brings the page sizes along (lkPdfInfo otherwise).
  if (doc.pdf && Array.isArray(doc.pdf.pages) && doc.pdf.pages.length) build(doc.pdf);
  else {
    callHost("lkPdfInfo", doc.path).then(
      (answer) => alive && build(answer),
      (e) => alive && showError(e),
    );
  }

  // Every page's picture at print size, before the print starts.
  async function beforePrint() {
    if (!info || !pages.length) return;
    await Promise.all(
      pages.map((p) => {
        const width = printWidth(info.pages[p.n - 1]);
        if (p.shownWidth >= width) return null;
        const url = pageAddress(info.base, doc.path, p.n, width, doc.mod);
        p.wantWidth = width;
        p.img.src = url;
        return p.img.decode().then(
          () => {
            p.shownWidth = width;
          },
          () => {},
        );
      }),
    );
  }

  return {
    key(k) {
      if (!info || fallback) return false;
      if (k.action === "zoomIn") setZoom(stepZoom(zoom, 1));
      else if (k.action === "zoomOut") setZoom(stepZoom(zoom, -1));
      else if (k.action === "fit") setZoom("fit");
      else if (k.action === "actual") setZoom(1);
      else return false;
      return true;
    },
    // what Find searches: the text layers of every page, all asked for first
    docEl: () => (fallback ? null : pagesEl),
    beforeFind() {
      if (!info || fallback) return;
      findHolds = true;
      textForAll();
    },
    afterFind() {
      findHolds = false;
      releaseAll();
    },
    // settles when every page's text layer is there (or failed), once asked for
    textReady: () => textReady,
    beforePrint,
    destroy() {
      alive = false;
      clearTimeout(updateTimer);
      if (resizeWatch) resizeWatch.disconnect();
      document.removeEventListener("selectionchange", onSelectionChange);
      for (const p of pages) p.img.removeAttribute("src");
      if (fallback) fallback.destroy();
      textDone();
    },
  };
}

export function registerPdfView(views) {
  views.register("pdf", "view", pdfView);
}
