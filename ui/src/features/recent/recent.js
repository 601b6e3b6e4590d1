// The recent list, in the sidebar (8 rows) and on the welcome screen (12).
import { byId, h } from "../../ui/dom.js";
import { base, dirOf, same } from "../../core/paths.js";
import { iconOf } from "../../core/icons.js";
import { kindOfName } from "../../core/catalogue.js";
import { withRecent } from "../../core/state.js";
import { roving } from "../../ui/roving.js";

export function installRecent({ store, settings, commands }) {
  // each list is one Tab stop; Up and Down move in it, Enter opens
  const lists = new Map();
  const open = (row) => commands.run("open-path", row.title);
  for (const id of ["recent", "w-recent"]) {
    const el = byId(id);
    if (el) lists.set(el, roving(el, ".row", { vertical: true, horizontal: false, activate: open }));
  }

  function fill(el, max, withFolder) {
    if (!el) return;
    el.replaceChildren();
    const list = (Array.isArray(settings.state.recent) ? settings.state.recent : []).filter((p) => typeof p === "string" && p);
    if (!list.length) {
      const empty = h("div", "empty", "Nothing yet");
      empty.setAttribute("role", "listitem");
      el.append(empty);
      return;
    }
    for (const path of list.slice(0, max)) {
      const row = h("div", "row");
      row.title = path;
      row.setAttribute("role", "listitem");
      const icon = h("span", "ic", iconOf(kindOfName(path)));
      icon.setAttribute("aria-hidden", "true");
      row.append(icon, h("span", "nm", base(path)));
      if (withFolder) row.append(h("span", "meta", dirOf(path)));
      row.addEventListener("click", () => open(row));
      el.append(row);
    }
    const keys = lists.get(el);
    if (keys) keys.refresh();
  }

  function renderRecent() {
    fill(byId("recent"), 8, false);
    fill(byId("w-recent"), 12, true);
  }

  function pushRecent(path) {
    settings.set("recent", withRecent(settings.state.recent, path, same));
    renderRecent();
  }

  store.on("opened", ({ doc }) => pushRecent(doc.path));
  store.on("changed", ({ doc, keys }) => {
    if (keys.includes("path")) pushRecent(doc.path); // saved under another name
  });
  store.on("activated", ({ doc }) => {
    if (!doc) renderRecent();
  });
  return { renderRecent };
}
