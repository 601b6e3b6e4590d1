// The arithmetic of the picture stage: fitting, turning, zooming about the
// middle, stepping through the folder, and the details' texts. Pure.

export const ZOOM_MIN = 0.05;
export const ZOOM_MAX = 20;
export const ZOOM_STEP = 1.25; // buttons and keys
export const WHEEL_STEP = 1.15; // Ctrl and the wheel
export const FIT_SPARE = 24; // 12 px on every side

export const isTurned = (rot) => rot === 90 || rot === 270;

export function nextRotation(rot) {
  return ((rot || 0) + 90) % 360;
}

// Shrinks to fit the stage, never enlarges; 1 for a stage without size.
export function fitScale(clientWidth, clientHeight, natW, natH, rot) {
  const turned = isTurned(rot);
  const ew = turned ? natH : natW;
  const eh = turned ? natW : natH;
  const s = Math.min((clientWidth - FIT_SPARE) / ew, (clientHeight - FIT_SPARE) / eh, 1);
  return s > 0 ? s : 1;
}

// Sizes of the picture (inner element) and of the box that holds its turned extent.
export function stageSizes(natW, natH, scale, rot) {
  const w = Math.max(1, Math.round(natW * scale));
  const h = Math.max(1, Math.round(natH * scale));
  const turned = isTurned(rot);
  return { w, h, boxW: turned ? h : w, boxH: turned ? w : h };
}

export function zoomed(scale, factor) {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, scale * factor));
}

export function zoomLabel(scale) {
  return Math.round(scale * 100) + "%";
}

// The middle of the visible part, as fractions of the scrolled extent.
export function middleFractions(s) {
  return {
    fx: (s.scrollLeft + s.clientWidth / 2) / Math.max(1, s.scrollWidth),
    fy: (s.scrollTop + s.clientHeight / 2) / Math.max(1, s.scrollHeight),
  };
}

// The scroll position that puts those fractions at the middle again.
export function scrollForFractions(f, s) {
  return {
    left: f.fx * Math.max(1, s.scrollWidth) - s.clientWidth / 2,
    top: f.fy * Math.max(1, s.scrollHeight) - s.clientHeight / 2,
  };
}

// The index a step reaches, or -1 when nothing happens.
export function stepTarget(index, count, step) {
  if (index < 0 || count <= 0) return -1;
  const target = Math.min(count - 1, Math.max(0, index + step));
  return target === index ? -1 : target;
}

export function positionText(index, count) {
  return count > 1 && index >= 0 ? index + 1 + " of " + count : "";
}

export function dimensionsText(w, h) {
  let s = w + " \u00d7 " + h + " px";
  if (w * h >= 1000000) s += " \u00b7 " + ((w * h) / 1000000).toFixed(1) + " MP";
  return s;
}

// Whether a picture shown at shownW x shownH CSS pixels needs more pixels
// than a copy of copy.w x copy.h has: a copy made for the stage stays sharp
// until the picture is shown larger (a rounding pixel aside).
export function needsFull(shownW, shownH, copy, ratio = 1) {
  return shownW * ratio > copy.w + 1 || shownH * ratio > copy.h + 1;
}
