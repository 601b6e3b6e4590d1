// The welcome screen's buttons and links.
import { byId } from "./dom.js";
import { callHost } from "./host.js";
import { toastError } from "./toast.js";
import { openDialog } from "./tabs.js";
import { openFolderDialog } from "./folder.js";
import { newFile } from "./editor.js";
import { showTypes } from "./types.js";

export async function openBackups() {
  try {
    const info = await callHost("lkInfo");
    await callHost("lkOpenExternal", info && info.backups ? info.backups : "");
  } catch (e) {
    toastError(e);
  }
}

export function wireWelcome() {
  byId("w-open").addEventListener("click", openDialog);
  byId("w-folder").addEventListener("click", openFolderDialog);
  byId("w-new").addEventListener("click", newFile);
  byId("w-types").addEventListener("click", (e) => {
    e.preventDefault();
    showTypes();
  });
  byId("w-backups").addEventListener("click", (e) => {
    e.preventDefault();
    openBackups();
  });
}
