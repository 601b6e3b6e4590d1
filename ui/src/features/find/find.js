// The find bar of a pane. Its elements exist from the start; searching
// arrives with find in document.
import { h, button } from "../../ui/dom.js";

export function installFind({ store, commands }) {
  const bars = new Map(); // id -> { bar, inp, cnt, marks, i, q, open }

  function showFind(_doc, _query) {}
  function stepFind(_doc, _step) {}

  function hideFind(doc) {
    const f = doc ? bars.get(doc.id) : null;
    if (!f) return;
    f.bar.classList.add("hidden");
    f.cnt.textContent = "";
    f.open = false;
  }

  // A fresh bar for each build of the pane.
  function barFor(doc) {
    const bar = h("div", "findbar hidden");
    const inp = h("input");
    inp.type = "search";
    inp.placeholder = "Find in document";
    inp.spellcheck = false;
    const cnt = h("span", "cnt");
    const withDoc = (run) => () => {
      const now = store.get(doc.id);
      if (now) run(now);
    };
    bar.append(
      inp,
      cnt,
      button("\u25b2", "Previous (Shift+Enter)", withDoc((d) => stepFind(d, -1))),
      button("\u25bc", "Next (Enter)", withDoc((d) => stepFind(d, 1))),
      button("\u00d7", "Close (Esc)", withDoc((d) => hideFind(d))),
    );
    bars.set(doc.id, { bar, inp, cnt, marks: [], i: -1, q: "", open: false });
    return bar;
  }

  store.on("closed", ({ doc }) => bars.delete(doc.id));

  const isOpen = (doc) => !!doc && !!bars.get(doc.id)?.open;
  // find: the active document, or the one given by id, with an optional query
  commands.register("find", (query, id) => {
    const doc = id === undefined ? store.active() : store.get(id);
    if (doc) showFind(doc, query);
  });
  commands.register("find-next", (step) => {
    const doc = store.active();
    if (!doc) return;
    if (isOpen(doc)) stepFind(doc, step);
    else showFind(doc);
  });
  commands.register("close-find", () => hideFind(store.active()), { when: () => isOpen(store.active()) });
  return { barFor };
}
