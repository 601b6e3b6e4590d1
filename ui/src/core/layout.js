// Sidebar width rules.
export const DEFAULT_SIDE = 300;

export function clampSide(w, innerWidth) {
  const upper = Math.max(200, 0.7 * innerWidth);
  return Math.round(Math.min(Math.max(w, 160), upper));
}

// A stored width of 0, a missing one, or one that is no number counts as the default.
export function storedSideWidth(value) {
  const n = Number(value);
  return Number.isFinite(n) && n !== 0 ? n : DEFAULT_SIDE;
}
