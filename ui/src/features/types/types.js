// The File types panel. Its list and apply step come with the "Open with"
// registration; opening, closing and the catalogue refresh work now.
import { byId, h, button } from "../../ui/dom.js";
import { callHost, callQuietly } from "../../ui/host.js";
import { toastError } from "../../ui/toast.js";
import { fillCatalogue } from "../../core/catalogue.js";

export async function loadTypes() {
  const result = await callHost("lkTypes");
  fillCatalogue(result);
  return result;
}

export function installTypes({ store, commands }) {
  let open = false;
  let asked = 0; // a panel asked for, then overtaken by an activation before the table came, stays shut

  async function showTypes() {
    const mine = ++asked;
    try {
      await loadTypes();
    } catch (e) {
      if (mine === asked) toastError(e);
      return;
    }
    if (mine !== asked) return;
    const panel = byId("types");
    const lead = h("p", "lead");
    lead.append(
      "Tick the file types that should offer Folioquill under ",
      h("b", null, "Open with"),
      " when you right-click a file in your file manager. Nothing else changes. To make Folioquill the ",
      h("i", null, "default"),
      " app for a type, open your desktop's default-apps settings below and pick Folioquill there.",
    );
    const acts = h("div", "tacts");
    const close = button("Close", "Esc", hideTypes);
    close.id = "t-close";
    acts.append(close);
    panel.replaceChildren(h("h2", null, "File types"), lead, acts);
    panel.classList.remove("hidden");
    panel.scrollTop = 0;
    open = true;
    const title = "File types \u2013 Folioquill";
    document.title = title;
    callQuietly("lkSetTitle", title);
  }

  // Hides the panel without touching the tabs (activation does this).
  function closePanel() {
    asked++;
    byId("types").classList.add("hidden");
    open = false;
  }

  function hideTypes() {
    if (!open) return;
    closePanel();
    store.activate(store.activeId);
  }

  store.on("activated", () => closePanel());

  commands.register("show-types", showTypes);
  commands.register("close-types", hideTypes, { when: () => open });
  commands.register("toggle-types", () => (open ? hideTypes() : showTypes()));
}
