// The PDF view's arithmetic: zoom levels, the size of each page's picture,
// the picture addresses and the places of the text layer's runs of words. Sizes of
// pages are in points; a zoom of 1 shows a point as 96/72 CSS pixels.

export const PX_PER_PT = 96 / 72;
export const PAGE_GAP = 12; // CSS pixels between pages and around them
export const MAX_PICTURE_SIDE = 8192; // the host draws nothing wider
export const PRINT_DPI = 150;
export const ZOOMS = Object.freeze([0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5]);

// The zoom at which the widest page fills width (CSS pixels) with a gap on
// each side; at least the smallest zoom.
export function fitZoom(pages, width) {
  let widest = 0;
  for (const [w] of pages) widest = Math.max(widest, w);
  if (!(widest > 0) || !(width > 0)) return 1;
  const z = (width - 2 * PAGE_GAP) / (widest * PX_PER_PT);
  return Math.min(ZOOMS[ZOOMS.length - 1], Math.max(ZOOMS[0], z));
}

// The next zoom level up (dir > 0) or down from zoom, within the levels.
export function stepZoom(zoom, dir) {
  const eps = 1e-6;
  if (dir > 0) return ZOOMS.find((z) => z > zoom + eps) ?? ZOOMS[ZOOMS.length - 1];
  for (let i = ZOOMS.length - 1; i >= 0; i--) if (ZOOMS[i] < zoom - eps) return ZOOMS[i];
  return ZOOMS[0];
}

// A page's box on screen in CSS pixels.
export function pageBox([w, h], zoom) {
  return { width: Math.round(w * zoom * PX_PER_PT), height: Math.round(h * zoom * PX_PER_PT) };
}

// The width in device pixels of the picture that shows a page sharply.
export function pictureWidth([w], zoom, ratio = 1) {
  const px = Math.round(w * zoom * PX_PER_PT * (ratio > 0 ? ratio : 1));
  return Math.min(MAX_PICTURE_SIDE, Math.max(1, px));
}

// The width of a page's picture for printing.
export function printWidth([w]) {
  return Math.min(MAX_PICTURE_SIDE, Math.max(1, Math.round((w / 72) * PRINT_DPI)));
}

// The address of page n (1-based) of the PDF at path, width pixels wide;
// stamp (the file's modification time) keeps an old picture from being reused.
export function pageAddress(base, path, n, width, stamp = "") {
  return (
    base + "page?n=" + n + "&w=" + width + "&m=" + encodeURIComponent(stamp) + "&path=" + encodeURIComponent(path)
  );
}

// The place of a word or run [x, y, w, h, text] on its page of size [pw, ph], as
// percentages, and its font size in points.
export function wordPlace([x, y, w, h], [pw, ph]) {
  const pct = (v, of) => Math.round((v / of) * 1e6) / 1e4;
  return { left: pct(x, pw), top: pct(y, ph), width: pct(w, pw), size: h };
}

// The spans of a line of words [x, y, w, h, text]: words that follow one
// another at about a space's distance and share a size go in one run
// [x, y, w, h, text], so a page holds a few dozen elements, not hundreds
// (each costs the engine several kilobytes). A wide gap (a table's next
// cell) or another size starts a new run, keeping each run's words close
// to their place once the run is stretched to its box.
export function textRuns(line) {
  const runs = [];
  let run = null;
  for (const [x, y, w, h, text] of line) {
    const gap = run ? x - (run[0] + run[2]) : 0;
    const sameSize = run && Math.abs(h - run[3]) <= 0.2 * Math.max(h, run[3]);
    if (run && sameSize && gap > -0.5 * h && gap < 0.8 * h) {
      const right = Math.max(run[0] + run[2], x + w);
      const bottom = Math.max(run[1] + run[3], y + h);
      run[1] = Math.min(run[1], y);
      run[2] = right - run[0];
      run[3] = bottom - run[1];
      run[4] += " " + text;
    } else {
      run = [x, y, w, h, text];
      runs.push(run);
    }
  }
  return runs;
}

// Which pages keep their pictures: the near ones, then the most recently
// shown up to keep in all. recent lists page numbers, most recent first.
export function picturesToDrop(loaded, near, recent, keep) {
  const kept = new Set(near);
  for (const n of recent) {
    if (kept.size >= keep) break;
    kept.add(n);
  }
  return loaded.filter((n) => !kept.has(n));
}

// The page to keep in place across a zoom: the one at the middle of the
// view and how far down it that middle lies (0..1). tops and heights in pixels.
export function anchorAt(tops, heights, scrollTop, viewHeight) {
  const mid = scrollTop + viewHeight / 2;
  let i = 0;
  while (i + 1 < tops.length && tops[i + 1] <= mid) i++;
  const frac = heights[i] > 0 ? Math.min(1, Math.max(0, (mid - tops[i]) / heights[i])) : 0;
  return { index: i, frac };
}
