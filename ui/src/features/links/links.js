// Links inside shown documents never move the page itself. Where each kind
// of link goes comes with link handling; until then a click does nothing.
import { byId } from "../../ui/dom.js";

export function wireLinks() {
  const content = byId("content");
  content.addEventListener("click", (e) => {
    const a = e.target instanceof Element ? e.target.closest("a") : null;
    if (!a || !content.contains(a) || !a.closest(".pane")) return;
    if (!a.getAttribute("href")) return;
    e.preventDefault();
  });
}
