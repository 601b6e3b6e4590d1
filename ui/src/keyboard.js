// One keydown listener for the whole page.
import { ctx, activeTab } from "./ctx.js";
import { byId, isTyping } from "./dom.js";
import { keyAction, pictureKey } from "./keys.js";
import { openDialog, closeTab, cycle, activate } from "./tabs.js";
import { newFile, save, saveAs, toggleEdit, reloadTab, leaveEdit } from "./editor.js";
import { showFind, hideFind, stepFind } from "./find.js";
import { toggleSidebar } from "./sidebar.js";
import { printActive } from "./toolbar.js";
import { hideTypes } from "./types.js";
import { imageKey, imageViewReady } from "./image.js";

function run(k, tab) {
  switch (k.action) {
    case "open":
      return openDialog();
    case "new":
      return newFile();
    case "saveAs":
      return tab && saveAs(tab);
    case "save":
      return tab && save(tab);
    case "edit":
      return toggleEdit();
    case "folderSearch": {
      toggleSidebar(true);
      const box = byId("search");
      box.focus();
      box.select();
      return undefined;
    }
    case "find":
      return tab && showFind(tab);
    case "close":
      return tab && closeTab(tab.id);
    case "cycle":
      return cycle(k.step);
    case "print":
      return printActive();
    case "sidebar":
      return toggleSidebar();
    case "tab":
      return ctx.tabs[k.index] && activate(ctx.tabs[k.index].id);
    case "reload":
      return tab && reloadTab(tab);
    case "f3":
      if (!tab) return undefined;
      return tab.findOpen ? stepFind(tab, k.step) : showFind(tab);
    case "escape":
      if (ctx.typesOpen) return hideTypes();
      if (tab && tab.findOpen) return hideFind(tab);
      if (tab && tab.mode === "edit") return leaveEdit(tab);
      return undefined;
    default:
      return undefined;
  }
}

export function wireKeyboard() {
  document.addEventListener("keydown", (e) => {
    const tab = activeTab();
    if (imageViewReady(tab) && !ctx.typesOpen && !isTyping(document.activeElement)) {
      const pk = pictureKey(e);
      if (pk && imageKey(tab, pk) !== false) {
        e.preventDefault();
        return;
      }
    }
    const k = keyAction(e);
    if (!k) return;
    if (k.action !== "escape") e.preventDefault();
    run(k, tab);
  });
}
