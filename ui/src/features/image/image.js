// The picture view: a stage that fits, zooms, turns and drags the picture;
// the folder's other pictures as thumbnails to step through in the same tab;
// the details list; and the recognised text, which the ocr feature draws
// into the elements made here. The view state of each tab outlives rebuilds
// of its pane and is replaced when the tab steps to another picture.
import { byId, h, button } from "../../ui/dom.js";
import { roving } from "../../ui/roving.js";
import { callHost, errText } from "../../ui/host.js";
import { toast } from "../../ui/toast.js";
import { notice } from "../../ui/notice.js";
import { copyText, openExternal } from "../../ui/clipboard.js";
import { extOfName, same } from "../../core/paths.js";
import { fmtSize, fmtTime } from "../../core/format.js";
import { extLabel } from "../../core/catalogue.js";
import { listingReader } from "../../core/listing.js";
import { mapsUrl } from "../../core/entities.js";
import {
  ZOOM_STEP, WHEEL_STEP, fitScale, stageSizes, zoomed, zoomLabel, middleFractions, scrollForFractions,
  stepTarget, positionText, dimensionsText, nextRotation, needsFull,
} from "../../core/picturelayout.js";

// Pictures from this size on show through a host-decoded stand-in first,
// and their thumbnails come from a small host-decoded copy.
const STAND_IN_BYTES = 1.5 * 1024 * 1024;
// The picture view's side panel, as its grid column in style.css.
const SIDE_PANEL_PX = 320;
// The thumbnail copy's box: a thumbnail is about 90 px square, cropped to fill.
const THUMB_BOX = 256;

// A small copy of a large picture for its thumbnail, or null: the engine
// would decode the whole picture (seconds for a camera's photo) to draw it.
async function thumbCopy(path) {
  try {
    const copy = await callHost("lkPicturePreview", path, THUMB_BOX, THUMB_BOX);
    if (copy && !copy.full && typeof copy.url === "string") return copy.url;
  } catch {
    // the file itself, as for small pictures
  }
  return null;
}

// ocr: { analyzeImage(view), renderOcr(view) } from the ocr feature.
export function installImage({ store, views, commands }, { ocr }) {
  const states = new Map(); // doc id -> image view state
  const siblings = new Map(); // doc id -> { dir, list }

  const newState = (old) => ({
    mode: old?.mode || "fit",
    scale: old?.scale || 1,
    rot: 0,
    ocr: null,
    side: old ? old.side !== false : true,
    nat: { w: 0, h: 0 },
    standIn: null, // the full picture's size while its stand-in is shown
    copyUrl: null, // the stand-in's picture, also the thumbnail's
    busy: false,
    shown: false, // the picture has been drawn once; thumbnails may load
    docEl: null,
    els: null,
  });

  store.on("closed", ({ doc }) => {
    states.delete(doc.id);
    siblings.delete(doc.id);
  });

  function layout(st) {
    const e = st.els;
    if (!e || !st.nat.w) return;
    if (st.mode === "fit") {
      st.scale = fitScale(e.stage.clientWidth, e.stage.clientHeight, st.nat.w, st.nat.h, st.rot);
    }
    const s = stageSizes(st.nat.w, st.nat.h, st.scale, st.rot);
    e.box.style.width = s.boxW + "px";
    e.box.style.height = s.boxH + "px";
    e.inner.style.width = s.w + "px";
    e.inner.style.height = s.h + "px";
    e.inner.style.transform = "translate(-50%, -50%) rotate(" + st.rot + "deg)";
    e.zoom.textContent = zoomLabel(st.scale);
    if (st.standIn && st.standIn.sharpUpTo && needsFull(s.w, s.h, st.standIn.sharpUpTo, window.devicePixelRatio || 1)) {
      st.standIn.wanted();
    }
  }

  function setZoom(st, zoom) {
    if (zoom === "fit") {
      st.mode = "fit";
    } else {
      st.mode = "manual";
      st.scale = zoom;
    }
    layout(st);
  }

  function zoomBy(st, factor) {
    const stage = st.els.stage;
    const f = middleFractions(stage);
    st.mode = "manual";
    st.scale = zoomed(st.scale, factor);
    layout(st);
    const to = scrollForFractions(f, stage);
    stage.scrollLeft = to.left;
    stage.scrollTop = to.top;
  }

  function rotate(st) {
    st.rot = nextRotation(st.rot);
    layout(st);
  }

  function renderInfo(doc, st) {
    const dl = h("dl");
    const row = (k, v) => dl.append(h("dt", null, k), h("dd", null, v));
    row("Name", doc.name);
    row("Folder", doc.dir);
    row("Type", extLabel.get(extOfName(doc.name)) || doc.kind);
    row("Size", fmtSize(doc.size));
    if (st.nat.w) row("Dimensions", dimensionsText(st.nat.w, st.nat.h));
    row("Modified", fmtTime(doc.mod));
    for (const kv of Array.isArray(doc.exif) ? doc.exif : []) {
      if (kv && typeof kv === "object") row(String(kv.k ?? ""), String(kv.v ?? ""));
    }
    const acts = h("div", "infoacts");
    const gps = doc.gps;
    if (Array.isArray(gps) && gps.length === 2 && gps.every((n) => typeof n === "number" && Number.isFinite(n))) {
      acts.append(
        button("\uD83D\uDCCD Where it was taken", "Open the position in Google Maps", () =>
          openExternal(mapsUrl(gps[0] + "," + gps[1])),
        ),
      );
    }
    acts.append(
      button("Copy path", null, () => copyText(doc.path, "Path copied")),
      button("Copy image", "Copy the picture to the clipboard", () => copyImage(doc)),
    );
    st.els.info.replaceChildren(dl, acts);
  }

  // The page cannot read the pixels of a picture file (the engine taints the
  // canvas), so the host puts the file itself on the clipboard.
  async function copyImage(doc) {
    try {
      await callHost("lkCopyImage", doc.path);
      toast("Image copied");
    } catch (e) {
      toast("Could not copy the image: " + errText(e), true);
    }
  }

  async function loadSiblings(doc, st) {
    const have = siblings.get(doc.id);
    if (!have || !same(have.dir, doc.dir)) {
      let list = [];
      try {
        const listing = await callHost("lkList", doc.dir, false);
        list = listingReader(listing)
          .entries()
          .filter((e) => !e.dir && e.kind === "image");
      } catch {
        list = [];
      }
      siblings.set(doc.id, { dir: doc.dir, list });
    }
    // before the picture's first paint, showThumbs draws them
    if (states.get(doc.id) === st && st.els && st.shown) renderThumbs(doc, st);
  }

  function siblingIndex(doc) {
    const list = siblings.get(doc.id)?.list || [];
    return { list, index: list.findIndex((e) => same(e.path, doc.path)) };
  }

  function renderThumbs(doc, st) {
    const { list, index } = siblingIndex(doc);
    const e = st.els;
    e.pos.textContent = positionText(index, list.length);
    e.prev.disabled = index <= 0;
    e.next.disabled = index < 0 || index >= list.length - 1;
    e.thumbs.replaceChildren();
    let current = null;
    if (e.thumbWatch) e.thumbWatch.disconnect();
    // The engine's own lazy loading counts the window, not the panel that
    // scrolls, and would decode a whole folder of photos: a source is set
    // only near the panel's visible part, and only once the picture itself
    // has been drawn.
    // One at a time, decoded before it is drawn: a folder of large photos
    // then never holds up the frames that answer the user.
    const queue = [];
    let pumping = false;
    const pump = async () => {
      if (pumping) return;
      pumping = true;
      while (queue.length && st.els === e && e.thumbWatch === watch) {
        const img = queue.shift();
        const src = (img.dataset.large && (await thumbCopy(img.dataset.large))) || img.dataset.src;
        const shown = new Image();
        shown.decoding = "async";
        shown.src = src;
        try {
          await shown.decode();
        } catch {
          // a picture the engine cannot show: the empty square stays
        }
        img.src = src;
      }
      pumping = false;
    };
    const watch = new IntersectionObserver(
      (seen) => {
        for (const s of seen) {
          if (!s.isIntersecting || !st.shown) continue;
          queue.push(s.target.querySelector("img"));
          watch.unobserve(s.target);
        }
        pump();
      },
      { root: e.side, rootMargin: "200px 0px" },
    );
    e.thumbWatch = watch;
    list.forEach((entry, i) => {
      const t = h("div", i === index ? "thumb cur" : "thumb");
      t.setAttribute("role", "listitem");
      if (i === index) t.setAttribute("aria-current", "true");
      const img = h("img");
      img.loading = "lazy";
      img.decoding = "async";
      // the name beside it is read out already
      img.alt = "";
      img.dataset.src = entry.url;
      if (typeof entry.size === "number" && entry.size >= STAND_IN_BYTES && entry.path) img.dataset.large = entry.path;
      // the picture's own copy, decoded already, draws its thumbnail in the picture's frame
      if (i === index && st.copyUrl) img.src = st.copyUrl;
      else watch.observe(t);
      t.title = entry.size ? entry.name + " \u00b7 " + fmtSize(entry.size) : entry.name;
      t.append(img, h("span", "nm", entry.name));
      t.addEventListener("click", () => navigateImage(doc.id, entry.path));
      e.thumbs.append(t);
      if (i === index) current = t;
    });
    if (e.thumbKeys) e.thumbKeys.refresh();
    if (current) current.scrollIntoView({ block: "nearest", inline: "nearest" });
  }

  function stepImage(id, step) {
    const doc = store.get(id);
    if (!doc) return;
    const { list, index } = siblingIndex(doc);
    const target = stepTarget(index, list.length, step);
    if (target >= 0) navigateImage(id, list[target].path);
  }

  // Each step waits for its own load; the answer that arrives last shows.
  async function navigateImage(id, path) {
    const doc = store.get(id);
    if (!doc || same(doc.path, path)) return;
    let info;
    try {
      info = await callHost("lkLoad", path);
      if (!info || typeof info !== "object" || typeof info.path !== "string") throw new Error("the host answered no document");
    } catch (e) {
      toast("Cannot open: " + errText(e), true);
      return;
    }
    const now = store.get(id);
    if (!now) return;
    states.set(id, newState(states.get(id)));
    // the pane is built again for the new path; the details of the old picture go
    store.update(id, { exif: undefined, gps: undefined, ...info, scroll: 0 });
    if (store.activeId === id) commands.run("activate", id); // reveals it in the tree
  }

  function imageView(doc, body) {
    let st = states.get(doc.id);
    if (!st) {
      st = newState(null);
      states.set(doc.id, st);
    }
    st.busy = false;
    st.docEl = null;
    const id = doc.id;
    const mine = () => states.get(id) === st;
    const view = { st, path: () => store.get(id)?.path ?? doc.path, current: mine };

    const root = h("div", st.side ? "imgview" : "imgview noside");
    const bar = h("div", "codebar imgbar");
    const prev = button("\u25c0 Previous", "Previous image in the folder (\u2190)", () => stepImage(id, -1));
    const next = button("Next \u25b6", "Next image in the folder (\u2192)", () => stepImage(id, 1));
    const nav = h("span", "seg");
    nav.append(prev, next);
    const pos = h("span", "lang");
    const zoomSeg = h("span", "seg");
    zoomSeg.append(
      button("Fit", "Fit the window (0)", () => setZoom(st, "fit")),
      button("1:1", "Actual pixels (1)", () => setZoom(st, 1)),
      button("\u2212", "Zoom out (\u2212, or Ctrl+wheel)", () => zoomBy(st, 1 / ZOOM_STEP)),
      button("+", "Zoom in (+, or Ctrl+wheel)", () => zoomBy(st, ZOOM_STEP)),
      button("\u27f3", "Rotate a quarter turn (R)", () => rotate(st)),
    );
    const zoom = h("span", "lang");
    const analyze = button(
      "Analyze image",
      "Read the text in the picture and turn addresses, phones and links into links",
      () => ocr.analyzeImage(view),
      "primary",
    );
    const sideBtn = button("\u25a5", "Show or hide the panel on the right", () => {
      st.side = !st.side;
      root.classList.toggle("noside", !st.side);
      layout(st);
    }, "plain");
    bar.append(nav, pos, h("span", "grow"), zoomSeg, zoom, analyze, sideBtn);

    const stage = h("div", "imgstage");
    const box = h("div", "imgbox");
    const inner = h("div", "imginner");
    const img = h("img");
    img.alt = doc.name;
    img.draggable = false;
    const layer = h("div", "ocrlayer");
    inner.append(img, layer);
    box.append(inner);
    stage.append(box);

    const side = h("aside", "imgside");
    const thumbs = h("div", "thumbs");
    thumbs.setAttribute("role", "list");
    thumbs.setAttribute("aria-label", "Images in this folder");
    const thumbKeys = roving(thumbs, ".thumb", { vertical: true, activate: (t) => t.click() });
    const info = h("div", "imginfo");
    const ocrbox = h("div", "ocrbox hidden");
    side.append(h("h4", null, "Images in this folder"), thumbs, h("h4", null, "Details"), info, ocrbox);
    root.append(bar, stage, side);
    body.append(root);
    st.els = { root, stage, box, inner, img, layer, thumbs, thumbKeys, info, ocrbox, pos, zoom, prev, next, side, thumbWatch: null };
    prev.disabled = true;
    next.disabled = true;

    // Thumbnails wait for the picture's first paint, so they never delay it.
    const showThumbs = () => {
      if (st.shown || !mine()) return;
      st.shown = true;
      const now = store.get(id);
      if (now && siblings.has(id) && st.els) renderThumbs(now, st);
    };
    img.addEventListener("load", () => {
      if (!mine()) return;
      // a stand-in is laid out at the full picture's size
      st.nat = st.standIn ? { w: st.standIn.w, h: st.standIn.h } : { w: img.naturalWidth || 800, h: img.naturalHeight || 600 };
      layout(st);
      renderInfo(store.get(id) || doc, st);
      // A copy's thumbnail is the copy itself, so the strip comes in the
      // picture's own frame; otherwise it waits for the picture's paint.
      if (st.copyUrl) showThumbs();
      else requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(showThumbs, 0)));
    });
    img.addEventListener("error", () => {
      stage.replaceChildren(notice("This image could not be shown."));
      showThumbs();
    });

    // A large picture takes the engine seconds to decode and scale: a copy
    // decoded by the host at the stage's size shows instead, as sharp as the
    // file at that size. The file itself is decoded only once the picture is
    // shown larger than the copy (zoom, a larger window) or printed.
    let fullLoad = null;
    function loadFull() {
      if (fullLoad) return fullLoad;
      const full = new Image();
      full.decoding = "async";
      full.src = doc.url;
      fullLoad = full.decode().catch(() => {}).then(() => {
        const here = mine() && st.els && st.els.img === img;
        st.standIn = null;
        if (here) img.src = doc.url; // decoded already, or the error notice
        full.removeAttribute("src");
      });
      return fullLoad;
    }
    // The stage has no size until its pane is laid out (a tab opened behind
    // others has none until it is shown): the copy is made for the real size.
    let sizeWatch = null;
    const stageLaidOut = () =>
      new Promise((resolve) => {
        if (stage.clientWidth > 0 && stage.clientHeight > 0) return resolve();
        sizeWatch = new ResizeObserver(() => {
          if (stage.clientWidth > 0 && stage.clientHeight > 0) {
            sizeWatch.disconnect();
            resolve();
          }
        });
        sizeWatch.observe(stage);
      });
    async function showThroughStandIn() {
      // The documents' area is laid out with the window, a frame before the
      // new stage is: the stage is that area less the side panel (and the
      // bar), so the copy is asked for at once. Not much larger than the
      // stage, so the decoder can still scale the file down by a quarter.
      const area = byId("content");
      const side = st.side ? SIDE_PANEL_PX : 0;
      let box = area && area.clientWidth > side && area.clientHeight > 0 ? [area.clientWidth - side, area.clientHeight] : null;
      if (!box) {
        await stageLaidOut();
        if (!(mine() && st.els && st.els.img === img)) return;
        box = [stage.clientWidth, stage.clientHeight];
      }
      const ratio = window.devicePixelRatio || 1;
      const w = Math.round(Math.max(box[0], 320) * ratio);
      const hh = Math.round(Math.max(box[1], 240) * ratio);
      let standIn = null;
      try {
        standIn = await callHost("lkPicturePreview", doc.path, w, hh);
      } catch {
        standIn = null; // the full picture alone
      }
      if (!(mine() && st.els && st.els.img === img)) return;
      if (!standIn || standIn.full || typeof standIn.url !== "string" || !(standIn.width > 0 && standIn.height > 0)) {
        img.src = doc.url;
        return;
      }
      // laid out at the full picture's size; sharp up to the copy's own pixels
      st.standIn = { w: standIn.width, h: standIn.height, sharpUpTo: null, wanted: loadFull };
      st.copyUrl = standIn.url;
      // the box, the zoom and the details are drawn before the copy arrives
      st.nat = { w: standIn.width, h: standIn.height };
      layout(st);
      renderInfo(store.get(id) || doc, st);
      img.addEventListener(
        "load",
        () => {
          if (st.standIn) st.standIn.sharpUpTo = { w: img.naturalWidth, h: img.naturalHeight };
          layout(st);
        },
        { once: true },
      );
      img.src = standIn.url;
    }

    if (st.standIn && st.copyUrl) {
      // a view built again keeps the copy it had, and loads the file when it needs it
      st.standIn.wanted = loadFull;
      img.src = st.copyUrl;
    } else if (!st.nat.w && typeof doc.size === "number" && doc.size >= STAND_IN_BYTES) showThroughStandIn();
    else img.src = doc.url;

    // dragging scrolls the stage with the pointer
    let drag = null;
    const onMove = (e) => {
      if (!drag) return;
      stage.scrollLeft = drag.left - (e.clientX - drag.x);
      stage.scrollTop = drag.top - (e.clientY - drag.y);
    };
    const onUp = () => {
      if (!drag) return;
      drag = null;
      stage.classList.remove("drag");
    };
    stage.addEventListener("mousedown", (e) => {
      if (e.button !== 0 || e.target.closest(".ocrmark")) return;
      drag = { x: e.clientX, y: e.clientY, left: stage.scrollLeft, top: stage.scrollTop };
      stage.classList.add("drag");
      e.preventDefault();
    });
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    stage.addEventListener(
      "wheel",
      (e) => {
        if (!e.ctrlKey) return;
        e.preventDefault();
        zoomBy(st, e.deltaY < 0 ? WHEEL_STEP : 1 / WHEEL_STEP);
      },
      { passive: false },
    );
    stage.addEventListener("dblclick", (e) => {
      if (e.target.closest(".ocrmark")) return;
      setZoom(st, st.mode === "fit" ? 1 : "fit");
    });
    const observer = new ResizeObserver(() => {
      if (st.mode === "fit" && mine()) layout(st);
    });
    observer.observe(stage);

    renderInfo(doc, st);
    if (st.nat.w) layout(st);
    loadSiblings(doc, st);
    if (st.ocr) ocr.renderOcr(view);

    const keys = {
      step: (k) => stepImage(id, k.step),
      zoomIn: () => zoomBy(st, ZOOM_STEP),
      zoomOut: () => zoomBy(st, 1 / ZOOM_STEP),
      fit: () => setZoom(st, "fit"),
      actual: () => setZoom(st, 1),
      rotate: () => rotate(st),
    };
    return {
      key(k) {
        const run = keys[k.action];
        if (!run) return false;
        run(k);
        return true;
      },
      // what Find searches: the recognised lines once they are drawn
      docEl: () => st.docEl,
      // paper gets the file, not the screen-sized copy
      beforePrint: () => (st.standIn ? loadFull() : undefined),
      focusTarget: () => stage,
      destroy() {
        observer.disconnect();
        if (sizeWatch) sizeWatch.disconnect();
        if (st.els && st.els.thumbWatch) st.els.thumbWatch.disconnect();
        window.removeEventListener("mousemove", onMove);
        window.removeEventListener("mouseup", onUp);
        if (st.els && st.els.root === root) st.els = null;
      },
    };
  }

  views.register("image", "view", imageView);
}
