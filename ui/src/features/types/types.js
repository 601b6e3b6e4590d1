// The File types panel: which file types offer Folioquill under "Open with".
import { byId, h, button } from "../../ui/dom.js";
import { callHost, callQuietly } from "../../ui/host.js";
import { toast, toastError } from "../../ui/toast.js";
import { fillCatalogue } from "../../core/catalogue.js";
import {
  groupTypes,
  startsTicked,
  headState,
  countText,
  statusText,
  APPLY_FAILED,
  LEAD,
  DEFAULT_APPS_LABEL,
  DEFAULT_APPS_TITLE,
  TYPES_TITLE,
} from "../../core/types_model.js";

export async function loadTypes() {
  const result = await callHost("lkTypes");
  fillCatalogue(result);
  return result;
}

export function installTypes({ store, commands }) {
  let open = false;
  let asked = 0; // a panel asked for, then overtaken by an activation before the table came, stays shut
  let opener = null; // what had the focus before the panel opened
  let heading = null;
  let heads = []; // { box, count, boxes } per group
  let status = null;
  let applyButton = null;
  let applying = false; // one Apply at a time, also across a reopened panel

  const allBoxes = () => heads.flatMap((g) => g.boxes);

  function syncTypeHeads() {
    let ticked = 0;
    let total = 0;
    for (const g of heads) {
      const n = g.boxes.filter((b) => b.checked).length;
      const state = headState(n, g.boxes.length);
      g.box.checked = state.checked;
      g.box.indeterminate = state.indeterminate;
      g.count.textContent = countText(n, g.boxes.length);
      ticked += n;
      total += g.boxes.length;
    }
    if (status) status.textContent = statusText(ticked, total);
  }

  function setAllTypes(on, group) {
    for (const b of group ? group.boxes : allBoxes()) b.checked = on;
    syncTypeHeads();
  }

  async function applyTypes() {
    const exts = allBoxes()
      .filter((b) => b.checked)
      .map((b) => b.value);
    if (applying) return;
    applying = true;
    applyButton.disabled = true;
    try {
      toast(await callHost("lkAssociate", exts));
    } catch (e) {
      toastError(e, APPLY_FAILED);
    } finally {
      applying = false;
      applyButton.disabled = false;
    }
  }

  async function defaultApps() {
    try {
      await callHost("lkDefaultApps");
    } catch (e) {
      toastError(e);
    }
  }

  function buildGroup(result, group) {
    const box = h("div", "tgroup");
    const head = h("label", "thead");
    const headBox = h("input");
    headBox.type = "checkbox";
    const count = h("span", "tcount");
    head.append(headBox, h("b", null, group.category), count);
    const grid = h("div", "topts");
    const g = { box: headBox, count, boxes: [] };
    for (const row of group.rows) {
      const opt = h("label", "topt");
      const cb = h("input");
      cb.type = "checkbox";
      cb.value = row.ext;
      cb.checked = startsTicked(result, row);
      cb.addEventListener("change", syncTypeHeads);
      const label = h("span", "tlabel", row.label ?? "");
      label.title = row.label ?? "";
      opt.append(cb, h("span", "ext", row.ext), label);
      grid.append(opt);
      g.boxes.push(cb);
    }
    headBox.addEventListener("change", () => setAllTypes(headBox.checked, g));
    box.append(head, grid);
    heads.push(g);
    return box;
  }

  function build(result) {
    const lead = h("p", "lead");
    for (const [tag, text] of LEAD) lead.append(tag ? h(tag, null, text) : text);

    const tools = h("div", "ttools");
    const all = button("Select all", null, () => setAllTypes(true));
    all.id = "t-all";
    const none = button("Select none", null, () => setAllTypes(false));
    none.id = "t-none";
    status = h("span", "tstatus");
    status.id = "t-status";
    status.setAttribute("role", "status");
    tools.append(all, none, h("span", "grow"), status);

    const list = h("div", "tlist");
    list.id = "t-list";
    heads = [];
    for (const group of groupTypes(result)) list.append(buildGroup(result, group));

    const acts = h("div", "tacts");
    applyButton = button("Apply", null, applyTypes, "primary");
    applyButton.id = "t-apply";
    applyButton.disabled = applying;
    const defaults = button(DEFAULT_APPS_LABEL, DEFAULT_APPS_TITLE, defaultApps);
    defaults.id = "t-defaults";
    const close = button("Close", "Esc", hideTypes);
    close.id = "t-close";
    acts.append(applyButton, defaults, close);

    heading = h("h2", null, "File types");
    heading.id = "t-title";
    heading.tabIndex = -1;
    byId("types").replaceChildren(heading, lead, tools, list, acts);
  }

  async function showTypes() {
    const mine = ++asked;
    let result;
    try {
      result = await loadTypes();
    } catch (e) {
      if (mine === asked) toastError(e);
      return;
    }
    if (mine !== asked) return;
    // the focus comes back here when the panel closes
    if (!open) opener = document.activeElement;
    build(result);
    syncTypeHeads();
    const panel = byId("types");
    panel.classList.remove("hidden");
    panel.scrollTop = 0;
    open = true;
    heading.focus();
    document.title = TYPES_TITLE;
    callQuietly("lkSetTitle", TYPES_TITLE);
  }

  // Hides the panel without touching the tabs (activation does this).
  function closePanel() {
    asked++;
    byId("types").classList.add("hidden");
    open = false;
  }

  function hideTypes() {
    if (!open) return;
    const panel = byId("types");
    const back = panel.contains(document.activeElement) || document.activeElement === document.body ? opener : null;
    closePanel();
    store.activate(store.activeId);
    // after the activation, which gives the focus to the document
    if (back && back.isConnected && back.getClientRects().length) back.focus();
  }

  store.on("activated", () => closePanel());

  commands.register("show-types", showTypes);
  commands.register("close-types", hideTypes, { when: () => open });
  commands.register("toggle-types", () => (open ? hideTypes() : showTypes()));
}
