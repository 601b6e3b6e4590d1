// Folder search. Until searching lands, the sidebar always shows the tree.
import { byId } from "./dom.js";

export function runSearch() {
  byId("results").classList.add("hidden");
  byId("tree").classList.remove("hidden");
}
