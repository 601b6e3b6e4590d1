// Picture documents: a plain picture for now; the zoomable stage with its
// thumbnails and details replaces it later.
import { h } from "./dom.js";
import { notice } from "./panes.js";

export function buildImageView(tab, body) {
  const wrap = h("div", "imgsimple");
  const img = h("img");
  img.src = tab.url;
  img.alt = tab.name;
  img.draggable = false;
  img.addEventListener("error", () => {
    wrap.replaceChildren(notice("This image could not be shown."));
  });
  wrap.append(img);
  body.append(wrap);
}

// The picture keys; answers true when the view used the key.
export function imageKey(_tab, _key) {
  return false;
}

// Whether the active picture tab has its full image view built.
export function imageViewReady(tab) {
  return !!(tab && tab.kind === "image" && tab.img && tab.img.built);
}
