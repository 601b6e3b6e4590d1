// Sends the state record and the unsaved-document count to the host.
import { callHost, callQuietly } from "./host.js";
import { debounce } from "../core/format.js";
import { tabsSnapshot } from "../core/state.js";

export function createPersist(settings, store) {
  // The record as the host last stored it: a start that changes nothing
  // writes nothing (a damaged file stays for the user to look at).
  let stored = null;
  settings.on("loaded", () => {
    stored = JSON.stringify(settings.state);
  });
  const current = () => {
    const snap = tabsSnapshot(store.docs, store.activeId);
    settings.state.tabs = snap.tabs;
    settings.state.active = snap.active;
    return JSON.stringify(settings.state);
  };
  const write = (text) => {
    stored = text;
    return callHost("lkStateSet", settings.state).catch(() => {
      if (stored === text) stored = null; // refused: the next save tries again
    });
  };
  const save = debounce(() => {
    if (!settings.loaded) return;
    const text = current();
    if (text !== stored) write(text);
  }, 400);
  return {
    save,
    // At once, waiting for the host (before the program restarts itself).
    async saveNow() {
      save.cancel();
      if (settings.loaded) await write(current());
    },
    // The record as it stands now, for the host to write as the program
    // ends; null when there is nothing new to write, and before the stored
    // one is in (it would be overwritten with the defaults).
    snapshot() {
      save.cancel();
      if (!settings.loaded) return null;
      return current() === stored ? null : settings.state;
    },
    sendDirtyCount() {
      callQuietly("lkSetDirty", store.dirtyCount());
    },
  };
}
