// Links inside shown documents never move the page itself: a place in the
// document scrolls there, a local file opens in a tab (at the place it
// names), anything else goes to the desktop's handler. The editor's live
// preview sits in the same content area, so its links behave the same.
import { byId } from "../../ui/dom.js";
import { callHost } from "../../ui/host.js";
import { toast, toastError } from "../../ui/toast.js";
import { linkTarget } from "../../core/links.js";

// Scrolls the element of the pane whose id is exactly id to the top; nothing when missing.
function scrollToId(pane, id) {
  if (!pane || !id) return;
  let el = null;
  try {
    el = pane.querySelector("#" + CSS.escape(id));
  } catch {
    return;
  }
  if (el) el.scrollIntoView({ block: "start", inline: "nearest" });
}

const paneOf = (id) => byId("content").querySelector(`.pane[data-id="${id}"]`);

export function wireLinks({ store, commands }) {
  const content = byId("content");
  content.addEventListener("click", async (e) => {
    const a = e.target instanceof Element ? e.target.closest("a") : null;
    if (!a || !content.contains(a) || !a.closest(".pane")) return;
    const target = linkTarget(a.getAttribute("href"));
    if (!target) return;
    e.preventDefault();
    if (target.kind === "anchor") {
      const doc = store.active();
      if (doc) scrollToId(paneOf(doc.id), target.id);
    } else if (target.kind === "file") {
      const doc = await commands.run("open-path", target.path);
      if (doc && target.id) {
        // once a long document is all in, after the pane has restored its own scroll position
        commands.run("view-complete", doc.id).then(() => requestAnimationFrame(() => scrollToId(paneOf(doc.id), target.id)));
      }
    } else if (target.kind === "refused") {
      toast(target.error, true);
    } else {
      callHost("lkOpenExternal", target.address).catch((err) => toastError(err));
    }
  });
}
