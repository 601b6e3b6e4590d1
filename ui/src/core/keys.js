// The keyboard table: which action a key press asks for. The first matching
// row wins; Shift is only tested where a row names it.

// WebKitGTK names Shift+Tab (GTK's ISO_Left_Tab) "Unidentified"; its code still says Tab.
function keyName(e) {
  const key = String(e.key ?? "").toLowerCase();
  if (key === "unidentified" && e.code === "Tab") return "tab";
  return key;
}

export function keyAction(e) {
  const ctrl = !!(e.ctrlKey || e.metaKey);
  const shift = !!e.shiftKey;
  const key = keyName(e);
  if (ctrl) {
    if (key === "o" && !shift) return { action: "open" };
    if (key === "n" && !shift) return { action: "new" };
    if (key === "s" && shift) return { action: "saveAs" };
    if (key === "s") return { action: "save" };
    if (key === "e") return { action: "edit" };
    if (key === "f" && shift) return { action: "folderSearch" };
    if (key === "f") return { action: "find" };
    if (key === "w" || key === "f4") return { action: "close" };
    if (key === "tab") return { action: "cycle", step: shift ? -1 : 1 };
    if (key === "pagedown") return { action: "cycle", step: 1 };
    if (key === "pageup") return { action: "cycle", step: -1 };
    if (key === "p") return { action: "print" };
    if (key === "b") return { action: "sidebar" };
    if (/^[1-9]$/.test(key)) return { action: "tab", index: Number(key) - 1 };
  }
  if (key === "f5" || (ctrl && key === "r")) return { action: "reload" };
  if (key === "f3") return { action: "f3", step: shift ? -1 : 1 };
  if (key === "escape") return { action: "escape" };
  return null;
}

// Escape closes the first of these commands that applies: the File types
// panel before the find bar, the find bar before edit mode.
export const ESCAPE_ORDER = Object.freeze(["close-types", "close-find", "leave-edit"]);

// Keys of the picture view; the caller checks that they may act at all.
export function pictureKey(e) {
  if (e.ctrlKey || e.metaKey || e.altKey) return null;
  switch (e.key) {
    case "ArrowLeft":
    case "PageUp":
      return { action: "step", step: -1 };
    case "ArrowRight":
    case "PageDown":
      return { action: "step", step: 1 };
    case "Home":
      return { action: "step", step: -1e9 };
    case "End":
      return { action: "step", step: 1e9 };
    case "+":
    case "=":
      return { action: "zoomIn" };
    case "-":
      return { action: "zoomOut" };
    case "0":
      return { action: "fit" };
    case "1":
      return { action: "actual" };
    case "r":
    case "R":
      return { action: "rotate" };
    default:
      return null;
  }
}
