// The welcome screen's buttons and links.
import { byId } from "../../ui/dom.js";
import { callHost } from "../../ui/host.js";
import { toastError } from "../../ui/toast.js";

async function openBackups() {
  try {
    const info = await callHost("lkInfo");
    await callHost("lkOpenExternal", info && info.backups ? info.backups : "");
  } catch (e) {
    toastError(e);
  }
}

export function installWelcome({ commands }) {
  const on = (id, name, isLink) =>
    byId(id).addEventListener("click", (e) => {
      if (isLink) e.preventDefault();
      commands.run(name);
    });
  on("w-open", "open-dialog");
  on("w-folder", "open-folder-dialog");
  on("w-new", "new-file");
  on("w-types", "show-types", true);
  on("w-backups", "open-backups", true);
  commands.register("open-backups", openBackups);
}
