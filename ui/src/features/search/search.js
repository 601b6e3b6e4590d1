// Folder search. Until searching lands, the sidebar always shows the tree;
// its host calls will take their answers through a latest-wins guard like
// the tree's listings.
import { byId } from "../../ui/dom.js";

export function installSearch({ commands }) {
  function runSearch() {
    byId("results").classList.add("hidden");
    byId("tree").classList.remove("hidden");
  }
  commands.register("run-search", runSearch);
  commands.register("folder-search", () => {
    commands.run("toggle-sidebar", true);
    const box = byId("search");
    box.focus();
    box.select();
  });
}
