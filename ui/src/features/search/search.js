// Folder search: the sidebar's box asks the host after 300 ms of quiet and
// shows the answer in place of the tree. An answer is drawn only while it
// is the newest one asked for and the box still holds its query.
import { byId, h, keyUsed } from "../../ui/dom.js";
import { callHost, errText } from "../../ui/host.js";
import { debounce } from "../../core/format.js";
import { createLatest } from "../../core/latest.js";
import { searchRows, MIN_QUERY, NO_FOLDER } from "../../core/search.js";
import { roving } from "../../ui/roving.js";
import { announce } from "../../ui/toast.js";

export const SEARCH_DELAY = 300;

export function installSearch({ settings, commands }) {
  const box = byId("search");
  const results = byId("results");
  const tree = byId("tree");
  const latest = createLatest();
  // the hits are one Tab stop; Up and Down move, Enter opens
  const keys = roving(results, ".hit", { vertical: true, horizontal: false, activate: (el) => el.click() });
  const item = (el) => {
    el.setAttribute("role", "listitem");
    return el;
  };

  function showResults(on) {
    results.classList.toggle("hidden", !on);
    tree.classList.toggle("hidden", on);
  }

  // The rows are made apart and put in at once: one change of the list, laid
  // out once.
  function draw(answer, query, folder) {
    const { groups, notes } = searchRows(answer, query, folder);
    const rows = document.createDocumentFragment();
    let count = 0;
    for (const group of groups) {
      rows.append(item(h("div", "group", group.title)));
      for (const hit of group.hits) {
        count++;
        const el = item(h("div", "hit"));
        el.title = hit.path;
        el.append(h("div", "p", hit.label));
        if (hit.html !== undefined) {
          const t = h("div", "t");
          t.innerHTML = hit.html; // escaped by searchRows
          el.append(t);
        }
        el.addEventListener("click", () => commands.run("open-path", hit.path, { find: query }));
        rows.append(el);
      }
    }
    for (const note of notes) rows.append(item(h("div", "empty", note)));
    results.replaceChildren(rows);
    keys.refresh();
    announce([count === 1 ? "1 result" : count + " results", ...notes].join(". "));
  }

  async function runSearch() {
    schedule.cancel();
    const query = box.value.trim();
    const isLatest = latest.begin("search");
    if (query.length < MIN_QUERY) {
      showResults(false);
      return;
    }
    results.replaceChildren();
    const folder = settings.state.folder ? String(settings.state.folder) : "";
    if (!folder) {
      results.append(item(h("div", "empty", NO_FOLDER)));
      showResults(true);
      return;
    }
    const stillWanted = () => isLatest() && box.value.trim() === query;
    let answer;
    try {
      answer = await callHost("lkSearch", folder, query);
    } catch (e) {
      if (!stillWanted()) return;
      results.replaceChildren(item(h("div", "empty", errText(e))));
      showResults(true);
      return;
    }
    if (!stillWanted()) return;
    draw(answer, query, folder);
    showResults(true);
  }

  const schedule = debounce(runSearch, SEARCH_DELAY);
  box.addEventListener("input", () => schedule());
  box.addEventListener("keydown", (e) => {
    // Down goes from the box to the hits
    if (e.key === "ArrowDown" && !results.classList.contains("hidden")) {
      const first = results.querySelector(".hit");
      if (first) {
        keyUsed(e);
        first.focus();
      }
      return;
    }
    if (e.key !== "Escape") return;
    e.preventDefault();
    e.stopPropagation();
    box.value = "";
    runSearch();
    box.blur();
  });

  commands.register("run-search", runSearch);
  commands.register("folder-search", () => {
    commands.run("toggle-sidebar", true);
    box.focus();
    box.select();
  });
}
