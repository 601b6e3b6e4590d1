// The welcome screen's update link and box; the update bar's messages come
// with the update check.
import { byId } from "../../ui/dom.js";
import { callHost } from "../../ui/host.js";
import { toast, toastError } from "../../ui/toast.js";

// The update site; the host's feed address uses the same name.
export const UPDATE_HOST = "folioquill.app";

export function installUpdate({ settings, commands }) {
  let manual = false;

  function checkNow() {
    manual = true;
    toast("Checking " + UPDATE_HOST + "\u2026");
    callHost("lkCheckUpdate").catch((err) => {
      manual = false;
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

  commands.register("check-update", checkNow);
  return {
    // The host's word on the update check.
    updateState(_state) {
      manual = false;
    },
    isManualCheck: () => manual,
  };
}
