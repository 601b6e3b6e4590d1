// The update bar, installing a ready update, and the welcome screen's update
// link and box. The host reports each finished check through updateState.
import { byId } from "../../ui/dom.js";
import { callHost } from "../../ui/host.js";
import { toast, toastError } from "../../ui/toast.js";
import { updateDecision, UPDATE_HOST, PRODUCT_PAGE } from "../../core/update_bar.js";

export function installUpdate({ settings, commands, store }, { saveStateNow }) {
  let updManual = false; // the user asked and the answer has not come yet
  let updShown = ""; // the version last announced to a copy that is not installed
  let barAction = null;
  let heard = false; // a report has arrived through the callback
  let fetched = ""; // the report read at start, until its callback comes

  async function install(version) {
    toast("Installing Folioquill " + version + ". It restarts in a moment.");
    await saveStateNow();
    try {
      await callHost("lkInstallUpdate");
    } catch (err) {
      toastError(err, "Could not start the update: ");
    }
  }

  function openProductPage() {
    callHost("lkOpenExternal", PRODUCT_PAGE).catch((err) => toastError(err));
  }

  function showBar(decision) {
    const text = byId("upd-text");
    text.textContent = decision.text;
    if (decision.notes) text.title = decision.notes;
    else text.removeAttribute("title");
    byId("upd-go").textContent = decision.button;
    barAction = decision.action === "install" ? () => install(decision.version) : openProductPage;
    byId("updbar").classList.remove("hidden");
  }

  function checkNow() {
    updManual = true;
    toast("Checking " + UPDATE_HOST + "\u2026");
    callHost("lkCheckUpdate").catch((err) => {
      updManual = false;
      toastError(err);
    });
  }

  const link = byId("w-update");
  link.title = "Ask " + UPDATE_HOST + " for a newer version now";
  link.addEventListener("click", (e) => {
    e.preventDefault();
    commands.run("check-update");
  });
  byId("w-auto").addEventListener("change", (e) => settings.set("autoUpdate", e.target.checked));
  byId("upd-later").addEventListener("click", () => byId("updbar").classList.add("hidden"));
  byId("upd-go").addEventListener("click", () => {
    if (barAction) barAction();
  });

  function handle(state, manual) {
    const decision = updateDecision(state, {
      manual,
      shown: updShown,
      autoUpdate: settings.state.autoUpdate,
      anyDirty: store.dirtyCount() > 0,
    });
    if (decision.hideBar) {
      byId("updbar").classList.add("hidden");
      barAction = null;
      updShown = "";
    }
    if (decision.kind === "toast") toast(decision.text, decision.error);
    else if (decision.kind === "install") install(decision.version);
    else if (decision.kind === "bar") {
      if (decision.shown) updShown = decision.shown;
      showBar(decision);
    }
  }

  commands.register("check-update", checkNow);
  return {
    // The host's word on a finished check.
    updateState(state) {
      const manual = updManual;
      updManual = false;
      heard = true;
      // The start-up read already handled this very report.
      if (!manual && fetched && JSON.stringify(state) === fetched) {
        fetched = "";
        return;
      }
      fetched = "";
      handle(state, manual);
    },
    // At the end of the page's start: a check that finished before the page
    // could hear it (a slow start) is handled now, as the automatic one.
    async catchUp() {
      if (heard) return;
      let state = null;
      try {
        state = await callHost("lkUpdateState");
      } catch {
        return;
      }
      if (heard || !state || !state.checked) return;
      fetched = JSON.stringify(state);
      handle(state, false);
    },
    isManualCheck: () => updManual,
  };
}
