// Printing the active document. The print rules hide the editor's text area
// so a Markdown document prints its preview; a text or HTML document in edit
// mode has no preview, so a hidden copy of its edited text stands in for it
// on paper.
import { byId, h } from "../../ui/dom.js";

export function installPrint({ store }) {
  let copy = null;
  const drop = () => {
    if (copy) copy.remove();
    copy = null;
  };
  const prepare = () => {
    drop();
    const doc = store.active();
    if (!doc || doc.mode !== "edit") return;
    const pane = byId("content").querySelector(`.pane[data-id="${doc.id}"]`);
    const editor = pane && pane.querySelector(".editor.single");
    const ta = editor && editor.querySelector("textarea");
    if (!ta) return;
    copy = h("pre", "printcopy", ta.value);
    editor.after(copy);
  };
  // A print the host starts may not announce itself to the page, so the copy
  // also follows typing, a moment after it stops.
  let timer = 0;
  byId("content").addEventListener("input", (e) => {
    if (!(e.target instanceof HTMLTextAreaElement) || !e.target.closest(".editor.single")) return;
    clearTimeout(timer);
    timer = setTimeout(prepare, 300);
  });
  store.on("activated", prepare);
  store.on("changed", ({ keys }) => {
    if (keys.includes("mode")) requestAnimationFrame(prepare);
  });
  window.addEventListener("beforeprint", prepare);
  return { prepare };
}
