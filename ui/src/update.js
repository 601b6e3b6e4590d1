// The welcome screen's update link and box; the update bar's messages come
// with the update check.
import { ctx } from "./ctx.js";
import { byId } from "./dom.js";
import { callHost } from "./host.js";
import { toast, toastError } from "./toast.js";
import { saveState } from "./persist.js";

// The update site; the host's feed address uses the same name.
export const UPDATE_HOST = "folioquill.app";

let updManual = false;

export function updateState(_state) {
  updManual = false;
}

export function wireUpdate() {
  const link = byId("w-update");
  link.title = "Ask " + UPDATE_HOST + " for a newer version now";
  link.addEventListener("click", (e) => {
    e.preventDefault();
    updManual = true;
    toast("Checking " + UPDATE_HOST + "\u2026");
    callHost("lkCheckUpdate").catch((err) => {
      updManual = false;
      toastError(err);
    });
  });
  byId("w-auto").addEventListener("change", (e) => {
    ctx.state.autoUpdate = e.target.checked;
    saveState();
  });
  byId("upd-later").addEventListener("click", () => byId("updbar").classList.add("hidden"));
}

export function isManualCheck() {
  return updManual;
}
