// Heading rows on every printed page. The engine prints a table's head on its
// first page only, so while a print runs, each table of the document that
// would cross a page is shown on paper as pieces that each fit a page, every
// one with a copy of the head; the table itself is hidden on paper only. The
// pieces exist only between the print's start and end, so find, scrolling
// and the outline never meet them.
import { h } from "../../ui/dom.js";
import { PAGE_SLACK, PRINT_PAGE, planTable, rowBlocks } from "../../core/tablepages.js";

const top = (el, origin) => el.getBoundingClientRect().top - origin;
const height = (el) => el.getBoundingClientRect().height;

// The body rows of a table, in order, without those of nested tables.
const bodyRows = (table) => [...table.tBodies].flatMap((b) => [...b.rows]);

// The column widths as shares of the table's width, from the row with the
// most cells that spans no columns.
function columnShares(table) {
  const rows = [...table.rows].filter((r) => [...r.cells].every((c) => c.colSpan === 1));
  const row = rows.reduce((best, r) => (!best || r.cells.length > best.cells.length ? r : best), null);
  const width = table.getBoundingClientRect().width;
  if (!row || !(width > 0)) return null;
  return [...row.cells].map((c) => (100 * c.getBoundingClientRect().width) / width);
}

function piece(table, run, rows, shares) {
  const copy = table.cloneNode(false);
  copy.removeAttribute("id");
  if (run.tall) copy.classList.add("tall");
  if (run.fresh) copy.classList.add("fresh");
  if (shares) {
    copy.style.tableLayout = "fixed";
    const group = h("colgroup");
    for (const share of shares) {
      const col = h("col");
      col.style.width = share + "%";
      group.append(col);
    }
    copy.append(group);
  }
  copy.append(table.tHead.cloneNode(true));
  const body = table.tBodies[0].cloneNode(false);
  // a hidden row keeps the stripes of even rows where they were
  if (run.start % 2 === 1) {
    const filler = h("tr");
    filler.hidden = true;
    body.append(filler);
  }
  for (let i = run.start; i < run.end; i++) body.append(rows[i].cloneNode(true));
  copy.append(body);
  return copy;
}

// Lays article out at the printed width out of sight and cuts its long
// tables; answers a function that removes the pieces again.
export function splitTables(article) {
  const tables = [...article.querySelectorAll("table")];
  if (!tables.some((t) => t.tHead && t.tBodies.length)) return () => {};
  const probe = article.cloneNode(true);
  probe.removeAttribute("id");
  probe.setAttribute("aria-hidden", "true");
  probe.style.cssText =
    `position: absolute; left: -100000px; top: 0; width: ${PRINT_PAGE.width}px; max-width: none; ` +
    "margin: 0; padding: 0; visibility: hidden; contain: layout style;";
  document.body.append(probe);
  // everything is measured before the document changes, so the probe is laid
  // out once
  const cuts = [];
  try {
    const origin = probe.getBoundingClientRect().top;
    const measured = [...probe.querySelectorAll("table")];
    // the flow position of the printout runs ahead of the probe's by what the
    // pieces added (copied heads, room left at the foot of pages)
    let shift = 0;
    tables.forEach((table, n) => {
      const m = measured[n];
      if (!m || !table.tHead || !table.tBodies.length || table.parentElement.closest("table")) return;
      const rows = bodyRows(m);
      const blocks = rowBlocks(rows.map((row) => [...row.cells].map((cell) => cell.rowSpan)));
      const start = (m.caption ? top(m.tHead, origin) : top(m, origin)) + shift;
      const plan = planTable({
        top: start,
        head: height(m.tHead),
        rows: blocks.map(([from, to]) => rows.slice(from, to).reduce((sum, row) => sum + height(row), 0)),
        page: PRINT_PAGE.height,
        slack: PAGE_SLACK,
      });
      shift = plan.end - (top(m, origin) + height(m));
      if (!plan.runs) return;
      const style = getComputedStyle(table);
      cuts.push({
        table,
        runs: plan.runs.map((run) => ({ ...run, start: blocks[run.start][0], end: blocks[run.end - 1][1] })),
        shares: columnShares(m),
        margin: `${style.marginTop} 0 ${style.marginBottom}`,
      });
    });
  } finally {
    probe.remove();
  }
  const added = [];
  for (const { table, runs, shares, margin } of cuts) {
    const wrap = h("div", "printsplit");
    wrap.setAttribute("aria-hidden", "true");
    wrap.style.margin = margin;
    const rows = bodyRows(table);
    for (const run of runs) wrap.append(piece(table, run, rows, shares));
    // the caption stays with the first piece
    if (table.caption) wrap.firstChild.prepend(table.caption.cloneNode(true));
    table.after(wrap);
    added.push([table, wrap, table.hasAttribute("class")]);
    table.classList.add("printsrc");
  }
  return () => {
    for (const [table, wrap, hadClass] of added) {
      wrap.remove();
      table.classList.remove("printsrc");
      if (!hadClass) table.removeAttribute("class");
    }
  };
}
