// The type specimen of a font document.
import { h } from "./dom.js";
import { errText } from "./host.js";
import { notice } from "./panes.js";

const SIZES = [12, 16, 20, 28, 40, 56, 80];
const SAMPLE = "The quick brown fox jumps over the lazy dog. 0123456789";
const ALPHABET = [
  "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
  "abcdefghijklmnopqrstuvwxyz",
  "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
].join("\n");

// Each tab has a family of its own, so two open fonts never share one.
export function familyOf(tab) {
  return "fq-font-" + tab.id;
}

function cssUrl(url) {
  return 'url("' + String(url).replace(/"/g, "%22").replace(/\\/g, "%5C").replace(/[\n\r]/g, "") + '")';
}

export function buildFontSheet(tab, body) {
  const family = familyOf(tab);
  const stack = '"' + family + '", var(--ui-font)';
  const wrap = h("div", "fontwrap");
  const sample = h("input", "fontsample");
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
  wrap.append(h("div", "fontname", tab.name), sample, rows, alpha);
  drawRows();
  body.append(wrap);
  tab.docEl = wrap;

  if (!tab.face) {
    try {
      tab.face = new FontFace(family, cssUrl(tab.url));
    } catch (e) {
      wrap.before(notice("Could not load this font: " + errText(e)));
      return;
    }
  }
  const face = tab.face;
  face.load().then(
    () => {
      document.fonts.add(face);
      drawRows();
    },
    (e) => {
      if (wrap.isConnected) wrap.before(notice("Could not load this font: " + errText(e)));
    },
  );
}
