// The browser's own context menu only where it helps, and no navigation to
// dropped files.
import { toast } from "../../ui/toast.js";

export function wireGuards() {
  document.addEventListener("contextmenu", (e) => {
    const t = e.target;
    // the editor is a CodeMirror box, not a textarea
    if (t instanceof Element && t.closest("textarea, input, .cm-editor")) return;
    const sel = window.getSelection();
    if (sel && !sel.isCollapsed && sel.toString() !== "") return;
    e.preventDefault();
  });
  const accept = (e) => {
    e.preventDefault();
  };
  document.addEventListener("dragenter", accept);
  document.addEventListener("dragover", accept);
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    const dt = e.dataTransfer;
    const hasFiles = !!dt && ((dt.files && dt.files.length > 0) || Array.from(dt.types || []).includes("Files"));
    if (hasFiles) toast("Use Open (Ctrl+O) or double-click the file in your file manager.");
  });
}
