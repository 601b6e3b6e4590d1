// Small text helpers used wherever the page writes values for people.

export function esc(s) {
  return String(s ?? "")
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");
}

export function fmtSize(n) {
  const v = Number(n) || 0;
  if (v < 1024) return v + " B";
  if (v < 1048576) return (v / 1024).toFixed(1) + " KB";
  return (v / 1048576).toFixed(2) + " MB";
}

// The host writes modification times with up to nine fractional digits;
// not every engine parses more than three, so the rest is dropped first.
export function fmtTime(s) {
  if (s === null || s === undefined || s === "") return "";
  const text = String(s).replace(/(\.\d{3})\d+/, "$1");
  const d = new Date(text);
  return Number.isNaN(d.getTime()) ? "" : d.toLocaleString();
}

// Calls fn with the arguments of the last call once ms have passed without
// another call. cancel() drops a pending call; flush() runs it at once.
export function debounce(fn, ms) {
  let timer = null;
  let lastArgs = [];
  const run = () => {
    timer = null;
    return fn(...lastArgs);
  };
  const debounced = (...args) => {
    lastArgs = args;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(run, ms);
  };
  debounced.cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  debounced.flush = () => {
    if (timer === null) return undefined;
    clearTimeout(timer);
    return run();
  };
  return debounced;
}
