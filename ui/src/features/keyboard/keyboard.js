// One keydown listener for the whole page; each key runs a named command.
import { isTyping } from "../../ui/dom.js";
import { keyAction, pictureKey, ESCAPE_ORDER } from "../../core/keys.js";

function run(commands, k) {
  switch (k.action) {
    case "open":
      return commands.run("open-dialog");
    case "new":
      return commands.run("new-file");
    case "saveAs":
      return commands.run("save-as");
    case "save":
      return commands.run("save");
    case "edit":
      return commands.run("toggle-edit");
    case "folderSearch":
      return commands.run("folder-search");
    case "find":
      return commands.run("find");
    case "close":
      return commands.run("close-active");
    case "cycle":
      return commands.run("cycle-tab", k.step);
    case "print":
      return commands.run("print");
    case "sidebar":
      return commands.run("toggle-sidebar");
    case "tab":
      return commands.run("activate-index", k.index);
    case "reload":
      return commands.run("reload");
    case "f3":
      return commands.run("find-next", k.step);
    case "escape":
      return commands.runFirst(ESCAPE_ORDER);
    default:
      return undefined;
  }
}

const COMPOSITE = '[role="tablist"], [role="toolbar"], [role="tree"], [role="listbox"], [role="list"]';

function inComposite(el) {
  return !!el && typeof el.closest === "function" && !!el.closest(COMPOSITE);
}

export function installKeyboard({ commands }) {
  document.addEventListener("keydown", (e) => {
    // Widgets stop the keys they use (keyUsed), so none arrives here; a key
    // only prevented (the editor's Escape dropping its selection) still counts.
    // a view that takes keys (the picture view) has them first, unless a panel is over it
    // or the focus is in a widget whose arrows move within it
    if (
      !commands.enabled("close-types") &&
      !isTyping(document.activeElement) &&
      !inComposite(document.activeElement) &&
      commands.enabled("view-key")
    ) {
      const pk = pictureKey(e);
      if (pk && commands.run("view-key", pk) !== false) {
        e.preventDefault();
        return;
      }
    }
    const k = keyAction(e);
    if (!k) return;
    if (k.action !== "escape") e.preventDefault();
    run(commands, k);
  });
}
