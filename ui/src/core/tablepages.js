// Cutting a long table into pieces that each fit a printed page, so that
// every piece carries its own copy of the heading row (the engine prints a
// table's head on its first page only). Heights are in CSS pixels of the
// printed layout.

// The engine lays a printout out 1.25 times wider than the paper's points and
// shrinks it to fit, so a CSS pixel prints as 0.8 pt; the page's content box
// is A4 less margins of 18, 16, 20 and 16 mm: 178 x 259 mm.
export const PT_PER_PX = 0.8;
const pxOfMm = (mm) => (mm * 72) / 25.4 / PT_PER_PX;
export const PRINT_PAGE = Object.freeze({ width: pxOfMm(178), height: pxOfMm(259) });
// Kept free on every page for rounding between the measured and the printed
// layout (fonts hinted at another size, borders).
export const PAGE_SLACK = 24;

// The row ranges [start, end) that a cut may not fall inside: rows joined by
// cells spanning rows. spans holds each row's cells' row spans (0: to the
// end of the rows, as in HTML).
export function rowBlocks(spans) {
  const blocks = [];
  let start = 0;
  let reach = 0;
  spans.forEach((cells, i) => {
    for (const span of cells) reach = Math.max(reach, span === 0 ? spans.length - 1 : i + Math.max(1, span) - 1);
    if (reach <= i) {
      blocks.push([start, i + 1]);
      start = i + 1;
    }
  });
  if (start < spans.length) blocks.push([start, spans.length]);
  return blocks;
}

// Where a table whose top lies at flow position top (pages of height page
// laid end to end from 0) is cut. head is the heading rows' height, rows the
// body rows' heights. A piece is placed as the engine places a block that
// must not break: where the last one ended if it fits there with slack to
// spare, else at the top of the next page. A row taller than a page with its
// head is a piece of its own marked tall (the engine has to break it).
// Answers { runs, end }: runs is null when the table is printed as it stands
// (it fits where it starts, has no body rows, or its head alone fills a
// page), else a list of { start, end, tall } row ranges; end is the flow
// position after the table.
export function planTable({ top, head, rows, page, slack = 0 }) {
  const total = head + rows.reduce((a, b) => a + b, 0);
  // positions a hair short of a page's end (sums of fractions) count as its end
  const roomAt = (pos) => {
    const room = page - (((pos % page) + page) % page);
    return room < 1e-6 ? page : room;
  };
  if (!(page > 0) || rows.length === 0 || head + slack >= page || total + slack <= roomAt(top)) {
    return { runs: null, end: top + total };
  }
  const runs = [];
  let pos = top;
  let fresh = false;
  let i = 0;
  while (i < rows.length) {
    const room = roomAt(pos);
    let height = head;
    let j = i;
    while (j < rows.length && height + rows[j] + slack <= room) height += rows[j++];
    if (j === i && room < page) {
      pos = (Math.floor(pos / page) + 1) * page; // nothing fits below the last piece: the next page
      fresh = true;
      continue;
    }
    const tall = j === i;
    if (tall) height += rows[j++];
    // a piece after another one starts a page only because the other one
    // filled the last: its break is forced, so the engine's own rounding
    // cannot slip it onto the page before
    runs.push({ start: i, end: j, tall, fresh: fresh || (runs.length > 0 && room === page) });
    pos += height;
    fresh = false;
    i = j;
  }
  return { runs, end: pos };
}
