// The page's state record: defaults, merging what the host stored, and the
// tab fields written at each save.

export function defaultState() {
  return {
    theme: "",
    sidebar: true,
    folder: "",
    allFiles: false,
    sideWidth: 300,
    codeView: "split",
    autoUpdate: true,
    recent: [],
    tabs: [],
    active: 0,
  };
}

// Stored fields win over the defaults; fields the page does not know survive
// unchanged (as own data properties, so even "__proto__" is written back).
export function mergeState(stored) {
  const state = defaultState();
  if (stored !== null && typeof stored === "object" && !Array.isArray(stored)) {
    for (const key of Object.keys(stored)) {
      Object.defineProperty(state, key, {
        value: stored[key],
        writable: true,
        enumerable: true,
        configurable: true,
      });
    }
  }
  if (!Array.isArray(state.recent)) state.recent = [];
  return state;
}

// The paths of the open tabs in order, and the index of the active one
// (0 when none is active).
export function tabsSnapshot(tabs, activeId) {
  const index = tabs.findIndex((t) => t.id === activeId);
  return { tabs: tabs.map((t) => t.path), active: index < 0 ? 0 : index };
}

// The stored tab list as paths to reopen; anything that is not a list of
// texts opens nothing rather than breaking the start.
export function storedTabPaths(state) {
  if (!Array.isArray(state.tabs)) return [];
  return state.tabs.filter((p) => typeof p === "string" && p !== "");
}

export const RECENT_MAX = 12;

// The recent list with path at the front, no path twice (by same), cut to 12.
export function withRecent(list, path, same) {
  const rest = (Array.isArray(list) ? list : []).filter((p) => !same(p, path));
  return [path, ...rest].slice(0, RECENT_MAX);
}
