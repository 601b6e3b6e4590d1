// The recent list, in the sidebar (8 rows) and on the welcome screen (12).
import { ctx } from "./ctx.js";
import { byId, h } from "./dom.js";
import { base, dirOf, same } from "./paths.js";
import { iconOf } from "./icons.js";
import { kindOfName } from "./catalogue.js";
import { withRecent } from "./state.js";
import { saveState } from "./persist.js";
import { openPath } from "./tabs.js";

export function pushRecent(path) {
  ctx.state.recent = withRecent(ctx.state.recent, path, same);
  renderRecent();
  saveState();
}

function fill(el, max, withFolder) {
  if (!el) return;
  el.replaceChildren();
  const list = (Array.isArray(ctx.state.recent) ? ctx.state.recent : []).filter((p) => typeof p === "string" && p);
  if (!list.length) {
    el.append(h("div", "empty", "Nothing yet"));
    return;
  }
  for (const path of list.slice(0, max)) {
    const row = h("div", "row");
    row.title = path;
    row.append(h("span", "ic", iconOf(kindOfName(path))), h("span", "nm", base(path)));
    if (withFolder) row.append(h("span", "meta", dirOf(path)));
    row.addEventListener("click", () => openPath(path));
    el.append(row);
  }
}

export function renderRecent() {
  fill(byId("recent"), 8, false);
  fill(byId("w-recent"), 12, true);
}
