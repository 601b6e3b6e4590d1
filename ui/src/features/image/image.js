// Picture documents: a plain picture for now; the zoomable stage with its
// thumbnails and details replaces it later (and answers the picture keys
// through the view's key()).
import { h } from "../../ui/dom.js";
import { notice } from "../../ui/notice.js";

function imageView(doc, body) {
  const wrap = h("div", "imgsimple");
  const img = h("img");
  img.src = doc.url;
  img.alt = doc.name;
  img.draggable = false;
  img.addEventListener("error", () => {
    wrap.replaceChildren(notice("This image could not be shown."));
  });
  wrap.append(img);
  body.append(wrap);
  return { destroy() {} };
}

export function registerImageView(views) {
  views.register("image", "view", imageView);
}
