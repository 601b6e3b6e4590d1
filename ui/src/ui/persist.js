// Sends the state record and the unsaved-document count to the host.
import { callQuietly } from "./host.js";
import { debounce } from "../core/format.js";
import { tabsSnapshot } from "../core/state.js";

export function createPersist(settings, store) {
  const takeTabs = () => {
    const snap = tabsSnapshot(store.docs, store.activeId);
    settings.state.tabs = snap.tabs;
    settings.state.active = snap.active;
  };
  const save = debounce(() => {
    if (!settings.loaded) return;
    takeTabs();
    callQuietly("lkStateSet", settings.state);
  }, 400);
  return {
    save,
    // At once, waiting for the host (before the program restarts itself).
    async saveNow() {
      save.cancel();
      if (!settings.loaded) return;
      takeTabs();
      await callQuietly("lkStateSet", settings.state);
    },
    sendDirtyCount() {
      callQuietly("lkSetDirty", store.dirtyCount());
    },
  };
}
