// The find bar of each pane. In view mode it marks the occurrences in the
// element the view offers through docEl() (painted ranges, see
// highlight.js); in edit mode it selects them in
// the editor's text area. A view without docEl() (PDF, audio, video, a
// picture before its text is read) sends the user to its own search.
import { h, button } from "../../ui/dom.js";
import {
  countOcc,
  stepRange,
  wrapIndex,
  ofLabel,
  foundLabel,
  NO_MATCHES,
} from "../../core/find.js";
import { ESCAPE_ORDER } from "../../core/keys.js";
import { Matches, markText, unmark, setCurrent, revealRange, paintNear } from "./highlight.js";

const OWN_SEARCH = "Click the document and use its own Ctrl+F";

// Still on screen, and not in another document's pane (a tab switched meanwhile).
function canTakeFocusBack(el, bar) {
  if (!el || !el.isConnected || el.getClientRects().length === 0) return false;
  const pane = el.closest(".pane");
  return !pane || pane === bar.closest(".pane");
}

// viewOf(id) answers the view object of a document's pane.
export function installFind({ store, commands }, { viewOf }) {
  const bars = new Map(); // id -> { bar, inp, cnt, marks, i, q, open, back }

  const recordOf = (doc) => (doc ? bars.get(doc.id) || null : null);

  // What the bar searches, in one place: the editor's text area in edit
  // mode, else the element the view offers; null sends the user to the
  // document's own search.
  function target(doc) {
    const view = viewOf(doc.id);
    if (!view) return null;
    if (doc.mode === "edit") {
      const ed = typeof view.editText === "function" ? view.editText() : null;
      return ed ? { edit: ed } : null;
    }
    const el = typeof view.docEl === "function" ? view.docEl() : null;
    return el ? { el } : null;
  }

  function clearMarks(doc) {
    const f = recordOf(doc);
    if (!f) return;
    unmark(f.marks);
    f.i = -1;
  }

  // The current match: painted as such and scrolled into the middle.
  function makeCurrent(f, i) {
    const range = f.marks.range(i);
    setCurrent(f.marks.range(f.i), range);
    f.i = i;
    revealRange(range);
    // after the scroll, so that what is painted is what the user sees
    paintNear(f.marks, i);
    f.cnt.textContent = ofLabel(i, f.marks.length);
  }

  function showFind(doc, query) {
    if (!doc || !recordOf(doc)) return;
    const view = viewOf(doc.id);
    // a view that hides its searchable copy shows it first (the code view's
    // Raw mode); that may rebuild the pane and so the bar
    if (doc.mode === "view" && view && typeof view.beforeFind === "function") view.beforeFind();
    const now = store.get(doc.id);
    const f = recordOf(now);
    if (!f) return;
    // where the focus goes back to when the bar closes
    const was = document.activeElement;
    if (!f.bar.contains(was)) f.back = was && was !== document.body ? was : null;
    f.bar.classList.remove("hidden");
    f.open = true;
    if (typeof query === "string" && query) {
      f.inp.value = query;
      doFind(now, query);
    }
    f.inp.focus();
    f.inp.select();
    if (now.mode === "view" && !target(now)) f.cnt.textContent = OWN_SEARCH;
  }

  function hideFind(doc) {
    const f = recordOf(doc);
    if (!f) return;
    clearMarks(doc);
    // the focus goes back where it was (else to the document), not to a
    // hidden input that would still take the next key
    if (f.bar.contains(document.activeElement)) {
      const view = viewOf(doc.id);
      const back =
        (canTakeFocusBack(f.back, f.bar) && f.back) ||
        (view && typeof view.focusTarget === "function" && view.focusTarget()) ||
        f.bar.nextElementSibling;
      if (back) back.focus({ preventScroll: true });
    }
    f.back = null;
    f.bar.classList.add("hidden");
    f.cnt.textContent = "";
    f.open = false;
    // a view holding text for the search alone may let it go
    const view = viewOf(doc.id);
    if (view && typeof view.afterFind === "function") view.afterFind();
  }

  // keep: the index to make current (a search again of the same query
  // keeps the user's place), else the first.
  function doFind(doc, query, keep = 0) {
    const f = recordOf(doc);
    if (!f) return;
    clearMarks(doc);
    f.q = String(query ?? "");
    if (!f.q) {
      f.cnt.textContent = "";
      return;
    }
    const t = target(doc);
    if (t && t.edit) {
      const n = countOcc(t.edit.text(), f.q);
      f.cnt.textContent = foundLabel(n);
      if (n > 0) {
        t.edit.select(0, 0);
        stepFind(doc, 1);
        f.inp.focus();
      }
      return;
    }
    if (!t) {
      // a view still being built is searched once it stands
      const view = viewOf(doc.id);
      const pending = !!view && typeof view.textReady === "function" && !textLoaded.has(view);
      f.cnt.textContent = !pending && doc.mode === "view" ? OWN_SEARCH : "";
      if (pending) whenTextArrives(doc, f);
      return;
    }
    markText(t.el, f.q, f.marks);
    // the label is written once the current match is shown, so that the
    // scroll to it lays out nothing but the document
    if (!f.marks.length) f.cnt.textContent = NO_MATCHES;
    f.i = -1;
    if (f.marks.length) makeCurrent(f, Math.min(Math.max(keep | 0, 0), f.marks.length - 1));
    whenTextArrives(doc, f);
  }

  // A view that loads or replaces its text after it shows (the PDF's text
  // layer, the code view's colours) is searched again once all of it is
  // there, if the query still stands, at the same match.
  const textLoaded = new WeakSet();
  function whenTextArrives(doc, f) {
    const view = viewOf(doc.id);
    if (!view || typeof view.textReady !== "function" || textLoaded.has(view)) return;
    const q = f.q;
    view.textReady().then(() => {
      textLoaded.add(view);
      const now = store.get(doc.id);
      if (now && recordOf(now) === f && f.open && f.q === q) doFind(now, q, f.i);
    });
  }

  function stepFind(doc, step) {
    const f = recordOf(doc);
    if (!f || !f.q) return;
    if (doc.mode === "edit") {
      const t = target(doc);
      if (!t || !t.edit) return;
      const ed = t.edit;
      const [start, end] = ed.selection();
      const r = stepRange(ed.text(), f.q, start, end, step);
      if (r) ed.select(r[0], r[1]);
      return;
    }
    if (f.marks.length) makeCurrent(f, wrapIndex(f.i, step, f.marks.length));
  }

  // A fresh bar, closed and empty, for each build of the pane.
  function barFor(doc) {
    const old = bars.get(doc.id);
    if (old) unmark(old.marks); // those matches went with the old view
    const bar = h("div", "findbar hidden");
    bar.setAttribute("role", "search");
    bar.setAttribute("aria-label", "Find in document");
    const inp = h("input");
    inp.type = "search";
    inp.placeholder = "Find in document";
    inp.setAttribute("aria-label", "Find in document");
    inp.spellcheck = false;
    // the count is read out as it changes
    const cnt = h("span", "cnt");
    cnt.setAttribute("role", "status");
    const withDoc = (run) => () => {
      const now = store.get(doc.id);
      if (now && bars.get(now.id)?.bar === bar) run(now);
    };
    inp.addEventListener("input", withDoc((d) => doFind(d, inp.value)));
    inp.addEventListener("keydown", (e) => {
      if (e.key === "Enter") {
        e.preventDefault();
        withDoc((d) => stepFind(d, e.shiftKey ? -1 : 1))();
      } else if (e.key === "Escape") {
        // the key stops here; a panel over the document still closes first
        e.preventDefault();
        e.stopPropagation();
        if (commands.runFirst(ESCAPE_ORDER.slice(0, ESCAPE_ORDER.indexOf("close-find"))) === null) withDoc((d) => hideFind(d))();
      }
    });
    bar.append(
      inp,
      cnt,
      button("\u25b2", "Previous (Shift+Enter)", withDoc((d) => stepFind(d, -1))),
      button("\u25bc", "Next (Enter)", withDoc((d) => stepFind(d, 1))),
      button("\u00d7", "Close (Esc)", withDoc((d) => hideFind(d))),
    );
    bars.set(doc.id, { bar, inp, cnt, marks: new Matches(), i: -1, q: "", open: false, back: null });
    return bar;
  }

  store.on("closed", ({ doc }) => {
    const f = bars.get(doc.id);
    if (f) unmark(f.marks);
    bars.delete(doc.id);
  });

  const isOpen = (doc) => !!recordOf(doc)?.open;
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
  // The active document's matches for automation (tests and benchmarks): each
  // as a range, painted or not yet, and the index of the current one.
  const automation = {
    matches() {
      const f = recordOf(store.active());
      return f ? Array.from({ length: f.marks.length }, (_, i) => f.marks.range(i)) : [];
    },
    current: () => recordOf(store.active())?.i ?? -1,
  };
  return { barFor, automation };
}
