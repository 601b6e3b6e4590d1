// Printing the active document. The print rules hide the editor's text box
// so a Markdown document prints its preview; a text or HTML document in edit
// mode has no preview, so a hidden copy of its edited text stands in for it
// on paper.
import { byId, h } from "../../ui/dom.js";
import { splitTables } from "./tables.js";

export function installPrint({ store, commands }) {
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
    const view = editor && commands.run("view-of", doc.id);
    const ed = view && typeof view.editText === "function" ? view.editText() : null;
    if (!ed) return;
    copy = h("pre", "printcopy", ed.text());
    editor.after(copy);
  };
  // A print the host starts may not announce itself to the page, so the copy
  // also follows typing, once the edited text reaches the record a moment
  // after typing stops.
  store.on("activated", prepare);
  store.on("changed", ({ doc, keys }) => {
    if (keys.includes("mode")) requestAnimationFrame(prepare);
    else if (keys.includes("editorText") && doc.id === store.activeId && doc.mode === "edit") prepare();
  });
  window.addEventListener("beforeprint", prepare);

  // The engine announces every print, the dialog's and the host's alike,
  // with beforeprint just before it lays the page out for paper, and ends it
  // with afterprint.
  let unsplit = null;
  const join = () => {
    if (unsplit) unsplit();
    unsplit = null;
  };
  window.addEventListener("beforeprint", () => {
    join();
    const pane = byId("content").querySelector(".pane.active");
    if (!pane) return;
    const undo = [...pane.querySelectorAll("article.doc")].map(splitTables);
    unsplit = () => undo.forEach((f) => f());
  });
  window.addEventListener("afterprint", join);
  store.on("activated", join);
  return { prepare };
}
