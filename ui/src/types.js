// The File types panel. Its list and apply step come with the "Open with"
// registration; opening, closing and the catalogue refresh work now.
import { ctx } from "./ctx.js";
import { byId, h, button } from "./dom.js";
import { callHost, callQuietly } from "./host.js";
import { fillCatalogue } from "./catalogue.js";
import { toastError } from "./toast.js";
import { activate } from "./tabs.js";

export async function loadTypes() {
  const result = await callHost("lkTypes");
  fillCatalogue(result);
  return result;
}

export async function showTypes() {
  try {
    await loadTypes();
  } catch (e) {
    toastError(e);
    return;
  }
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
  ctx.typesOpen = true;
  const title = "File types \u2013 Folioquill";
  document.title = title;
  callQuietly("lkSetTitle", title);
}

// Hides the panel without touching the tabs (activation calls this).
export function closeTypesPanel() {
  byId("types").classList.add("hidden");
  ctx.typesOpen = false;
}

export function hideTypes() {
  if (!ctx.typesOpen) return;
  closeTypesPanel();
  activate(ctx.activeId);
}

export function toggleTypes() {
  if (ctx.typesOpen) hideTypes();
  else showTypes();
}
