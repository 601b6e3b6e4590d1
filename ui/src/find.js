// The find bar of a pane. Its elements exist from the start; searching
// arrives with find in document.
import { h, button } from "./dom.js";

export function findBar(tab) {
  const bar = h("div", "findbar hidden");
  const inp = h("input");
  inp.type = "search";
  inp.placeholder = "Find in document";
  inp.spellcheck = false;
  const cnt = h("span", "cnt");
  bar.append(
    inp,
    cnt,
    button("\u25b2", "Previous (Shift+Enter)", () => stepFind(tab, -1)),
    button("\u25bc", "Next (Enter)", () => stepFind(tab, 1)),
    button("\u00d7", "Close (Esc)", () => hideFind(tab)),
  );
  return { bar, inp, cnt, marks: [], i: -1, q: "" };
}

export function showFind(_tab, _query) {}

export function hideFind(tab) {
  if (!tab || !tab.find) return;
  tab.find.bar.classList.add("hidden");
  tab.find.cnt.textContent = "";
  tab.findOpen = false;
}

export function stepFind(_tab, _step) {}
