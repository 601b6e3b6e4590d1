// Printing the active document. The print rules hide the editor's text area
// so a Markdown document prints its preview; a text or HTML document in edit
// mode has no preview, so a copy of its edited text stands in for it while
// the page prints.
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
  window.addEventListener("beforeprint", prepare);
  window.addEventListener("afterprint", drop);
  return { prepare };
}
