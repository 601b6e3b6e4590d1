// Sending the state record and the unsaved-tab count to the host.
import { ctx } from "./ctx.js";
import { callQuietly } from "./host.js";
import { debounce } from "./format.js";
import { tabsSnapshot } from "./state.js";

function takeTabs() {
  Object.assign(ctx.state, tabsSnapshot(ctx.tabs, ctx.activeId));
}

export const saveState = debounce(() => {
  if (!ctx.stateLoaded) return;
  takeTabs();
  callQuietly("lkStateSet", ctx.state);
}, 400);

// At once, waiting for the host (used before the program restarts itself).
export async function saveStateNow() {
  saveState.cancel();
  if (!ctx.stateLoaded) return;
  takeTabs();
  await callQuietly("lkStateSet", ctx.state);
}

export function updateDirtyCount() {
  callQuietly("lkSetDirty", ctx.tabs.filter((t) => t.dirty).length);
}
