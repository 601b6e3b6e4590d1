// The type specimen of a font document.
import { h } from "../../ui/dom.js";
import { errText } from "../../ui/host.js";
import { notice } from "../../ui/notice.js";

const SIZES = [12, 16, 20, 28, 40, 56, 80];
const SAMPLE = "The quick brown fox jumps over the lazy dog. 0123456789";
const ALPHABET = [
  "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
  "abcdefghijklmnopqrstuvwxyz",
  "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
].join("\n");

// Each document has a family of its own, so two open fonts never share one.
function familyOf(doc) {
  return "fq-font-" + doc.id;
}

function cssUrl(url) {
  return 'url("' + String(url).replace(/"/g, "%22").replace(/\\/g, "%5C").replace(/[\n\r]/g, "") + '")';
}

function fontView(doc, body) {
  const family = familyOf(doc);
  const stack = '"' + family + '", var(--ui-font)';
  const wrap = h("div", "fontwrap");
  const sample = h("input", "fontsample");
  sample.setAttribute("aria-label", "Sample text");
  sample.type = "text";
  sample.spellcheck = false;
  sample.value = SAMPLE;
  const rows = h("div", "fontrows");
  const drawRows = () => {
    rows.replaceChildren();
    for (const size of SIZES) {
      const row = h("div", "fontrow");
      const text = h("span", null, sample.value);
      text.style.fontFamily = stack;
      text.style.fontSize = size + "px";
      row.append(h("span", "sz", size + "px"), text);
      rows.append(row);
    }
  };
  sample.addEventListener("input", drawRows);
  const alpha = h("div", "fontalpha", ALPHABET);
  alpha.style.fontFamily = stack;
  wrap.append(h("div", "fontname", doc.name), sample, rows, alpha);
  drawRows();
  body.append(wrap);

  const docEl = () => wrap;
  let face;
  try {
    face = new FontFace(family, cssUrl(doc.url));
  } catch (e) {
    wrap.before(notice("Could not load this font: " + errText(e)));
    return { destroy() {}, docEl };
  }
  let alive = true;
  face.load().then(
    () => {
      if (!alive) return;
      document.fonts.add(face);
      drawRows();
    },
    (e) => {
      if (wrap.isConnected) wrap.before(notice("Could not load this font: " + errText(e)));
    },
  );
  return {
    docEl,
    destroy() {
      alive = false;
      if (document.fonts) document.fonts.delete(face);
    },
  };
}

export function registerFontView(views) {
  views.register("font", "view", fontView);
}
