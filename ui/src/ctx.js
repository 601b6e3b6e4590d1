// Page-wide variables shared by the page's modules.
import { defaultState } from "./state.js";

export const ctx = {
  state: defaultState(),
  stateLoaded: false, // nothing is saved before the stored state has been merged
  tabs: [],
  activeId: null,
  nextId: 1,
  typesOpen: false,
  pendingTypes: false,
};

export function tabById(id) {
  return ctx.tabs.find((t) => t.id === id) || null;
}

export function activeTab() {
  return ctx.activeId === null ? null : tabById(ctx.activeId);
}
