// The page's state record (theme, sidebar, folder, recent, ...) behind one
// writer, so that saving it follows every change.
import { defaultState, mergeState } from "./state.js";
import { createEvents } from "./events.js";

export function createSettings() {
  const events = createEvents();
  let state = defaultState();
  let loaded = false; // nothing is saved before the stored record was merged
  return {
    on: events.on,
    get state() {
      return state;
    },
    get loaded() {
      return loaded;
    },
    get(key) {
      return state[key];
    },
    set(key, value) {
      state[key] = value;
      events.emit("changed", { key });
    },
    load(stored) {
      state = mergeState(stored);
      loaded = true;
      events.emit("loaded", {});
    },
  };
}
