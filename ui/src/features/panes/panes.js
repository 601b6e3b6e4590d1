// The pane of each open document: its elements, and the view the registry
// gives for the document's kind and mode. The pane owns the handles; the
// document record only keeps what outlives a view (the scroll position).
import { byId, h } from "../../ui/dom.js";
import { needsRender } from "../../core/reload.js";

// paneTop(doc) answers an element placed above the view (the find bar).
export function installPanes({ store, views, settings, commands }, { paneTop }) {
  // A pane whose document has not been shown yet (tabs restored at start)
  // stays empty until it is: a built view costs the engine 1-2 MiB a tab.
  const panes = new Map(); // id -> { pane, body, view, waiting }

  function render(doc) {
    const slot = panes.get(doc.id);
    if (!slot) return;
    if (slot.view) slot.view.destroy();
    slot.view = null;
    slot.pane.replaceChildren();
    slot.pane.append(paneTop(doc));
    const body = h("div", "body");
    body.tabIndex = -1;
    slot.pane.append(body);
    slot.body = body;
    const current = () => panes.get(doc.id) === slot && slot.body === body;
    const setScroll = (top) => {
      const now = store.get(doc.id);
      if (now && now.mode === "view" && current()) store.update(doc.id, { scroll: top }, { quiet: true });
    };
    body.addEventListener("scroll", () => setScroll(body.scrollTop));
    store.update(doc.id, { langName: "" }, { quiet: true });
    const create = views.lookup(doc.kind, doc.mode);
    slot.view = create ? create(doc, body, { store, settings, commands, setScroll, current }) : null;
    if (doc.mode === "view") {
      requestAnimationFrame(() => {
        const now = store.get(doc.id);
        if (now && current()) body.scrollTop = now.scroll;
      });
    }
  }

  store.on("opened", ({ doc }) => {
    const pane = h("div", "pane");
    pane.dataset.id = String(doc.id);
    byId("content").append(pane);
    // the first one is built at once: at start it is most often the one
    // shown, and its view starts its loads before it is activated
    const waiting = store.activeId !== doc.id && panes.size > 0;
    panes.set(doc.id, { pane, body: null, view: null, waiting });
    if (!waiting) render(doc);
  });

  store.on("closed", ({ doc }) => {
    const slot = panes.get(doc.id);
    if (!slot) return;
    panes.delete(doc.id);
    if (slot.view) slot.view.destroy();
    slot.pane.remove();
  });

  store.on("changed", ({ doc, keys }) => {
    if (!panes.get(doc.id)?.waiting && needsRender(doc, keys)) render(doc);
  });

  store.on("activated", ({ doc }) => {
    for (const [id, slot] of panes) slot.pane.classList.toggle("active", !!doc && id === doc.id);
    byId("welcome").classList.toggle("hidden", !!doc);
    if (!doc) return;
    const slot = panes.get(doc.id);
    if (slot.waiting) {
      slot.waiting = false;
      render(doc);
    }
    const target = (slot.view && slot.view.focusTarget && slot.view.focusTarget()) || slot.body;
    if (target) target.focus({ preventScroll: true });
  });

  const activeView = () => {
    const slot = store.activeId === null ? null : panes.get(store.activeId);
    return slot ? slot.view : null;
  };
  // The view object of a document's pane (find asks it what to search).
  commands.register("view-of", (id) => panes.get(id)?.view ?? null);
  // Settles once a document's view has all its content in (a long Markdown
  // document puts its lower part in after the first paint).
  commands.register("view-complete", (id) => {
    const view = panes.get(id)?.view;
    return view && typeof view.complete === "function" ? view.complete() : Promise.resolve();
  });
  // Work a view does before the print starts (the PDF view's pictures of every page).
  commands.register("prepare-print", () => {
    const v = activeView();
    return v && typeof v.beforePrint === "function" ? v.beforePrint() : undefined;
  });
  // Keys of a view that takes them (the picture view); answers false when unused.
  commands.register("view-key", (key) => activeView().key(key), {
    when: () => {
      const v = activeView();
      return !!(v && typeof v.key === "function" && (!v.ready || v.ready()));
    },
  });
}
