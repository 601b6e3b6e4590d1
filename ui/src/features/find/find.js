// The find bar of each pane. In view mode it marks the occurrences in the
// element the view offers through docEl(); in edit mode it selects them in
// the editor's text area. A view without docEl() (PDF, audio, video, a
// picture before its text is read) sends the user to its own search.
import { h, button } from "../../ui/dom.js";
import {
  occurrences,
  countOcc,
  stepRange,
  wrapIndex,
  ofLabel,
  foundLabel,
  NO_MATCHES,
  MARK_CAP,
} from "../../core/find.js";
import { ESCAPE_ORDER } from "../../core/keys.js";

const OWN_SEARCH = "Click the document and use its own Ctrl+F";
const SKIP = new Set(["SCRIPT", "STYLE", "TEXTAREA"]);
// elements whose text is never marked: the editor's own
const skipped = (el) => SKIP.has(el.nodeName) || el.classList.contains("cm-editor");

// Marks every occurrence of query in the text nodes under root, in document
// order, into marks, up to the cap. The walker moves past a node before the
// node is replaced, so the changes never disturb the walk, and a document
// with the cap reached early is not walked to its end.
export function markText(root, query, marks, cap = MARK_CAP) {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT, {
    acceptNode: (n) =>
      n.nodeType !== Node.ELEMENT_NODE ? NodeFilter.FILTER_ACCEPT : skipped(n) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_SKIP,
  });
  let node = walker.nextNode();
  while (node && marks.length < cap) {
    const next = walker.nextNode();
    const text = node.data;
    const found = occurrences(text, query, cap - marks.length);
    if (found.length) {
      const frag = document.createDocumentFragment();
      let at = 0;
      for (const [start, end] of found) {
        if (start > at) frag.append(text.slice(at, start));
        const m = document.createElement("mark");
        m.className = "fm";
        m.textContent = text.slice(start, end);
        frag.append(m);
        marks.push(m);
        at = end;
      }
      if (at < text.length) frag.append(text.slice(at));
      node.replaceWith(frag);
    }
    node = next;
  }
  return marks;
}

// Puts each mark's text back and merges the pieces, so the element's text
// nodes are as they were before marking. Only the marks' parents are
// merged: normalising a whole large document would cost every search.
export function unmark(marks) {
  const parents = new Set();
  for (const m of marks) {
    const p = m.parentNode;
    if (!p) continue;
    m.replaceWith(document.createTextNode(m.textContent));
    parents.add(p);
  }
  for (const p of parents) p.normalize();
  marks.length = 0;
}

// viewOf(id) answers the view object of a document's pane.
export function installFind({ store, commands }, { viewOf }) {
  const bars = new Map(); // id -> { bar, inp, cnt, marks, i, q, open }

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

  function showFind(doc, query) {
    if (!doc || !recordOf(doc)) return;
    const view = viewOf(doc.id);
    // a view that hides its searchable copy shows it first (the code view's
    // Raw mode); that may rebuild the pane and so the bar
    if (doc.mode === "view" && view && typeof view.beforeFind === "function") view.beforeFind();
    const now = store.get(doc.id);
    const f = recordOf(now);
    if (!f) return;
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
    // the focus goes back to the document, not to a hidden input that would
    // still take the next key
    if (f.bar.contains(document.activeElement)) {
      const view = viewOf(doc.id);
      const back = (view && typeof view.focusTarget === "function" && view.focusTarget()) || f.bar.nextElementSibling;
      if (back) back.focus({ preventScroll: true });
    }
    f.bar.classList.add("hidden");
    f.cnt.textContent = "";
    f.open = false;
  }

  function doFind(doc, query) {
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
      f.cnt.textContent = doc.mode === "view" ? OWN_SEARCH : "";
      return;
    }
    markText(t.el, f.q, f.marks);
    f.cnt.textContent = f.marks.length ? "" : NO_MATCHES;
    f.i = -1;
    if (f.marks.length) stepFind(doc, 1);
    whenTextArrives(doc, f);
  }

  // A view that loads its text after it shows (the PDF's text layer) is
  // searched again once all of it is there, if the query still stands.
  const textLoaded = new WeakSet();
  function whenTextArrives(doc, f) {
    const view = viewOf(doc.id);
    if (!view || typeof view.textReady !== "function" || textLoaded.has(view)) return;
    const q = f.q;
    view.textReady().then(() => {
      textLoaded.add(view);
      const now = store.get(doc.id);
      if (now && recordOf(now) === f && f.open && f.q === q) doFind(now, q);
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
    const n = f.marks.length;
    if (!n) return;
    if (f.i >= 0 && f.marks[f.i]) f.marks[f.i].classList.remove("cur");
    f.i = wrapIndex(f.i, step, n);
    const cur = f.marks[f.i];
    cur.classList.add("cur");
    cur.scrollIntoView({ block: "center", inline: "center" });
    f.cnt.textContent = ofLabel(f.i, n);
  }

  // A fresh bar, closed and empty, for each build of the pane.
  function barFor(doc) {
    const old = bars.get(doc.id);
    if (old) old.marks.length = 0; // those marks went with the old view
    const bar = h("div", "findbar hidden");
    const inp = h("input");
    inp.type = "search";
    inp.placeholder = "Find in document";
    inp.spellcheck = false;
    const cnt = h("span", "cnt");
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
    bars.set(doc.id, { bar, inp, cnt, marks: [], i: -1, q: "", open: false });
    return bar;
  }

  store.on("closed", ({ doc }) => bars.delete(doc.id));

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
  return { barFor };
}
