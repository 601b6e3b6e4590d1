// The sidebar tree as data: each listed folder's entries, which folders are
// open, and the flat list of rows in sight order that the view draws a
// window of. Nothing here touches the DOM, so a folder of any size costs one
// small record per visible row, not a set of elements per entry.
import { treeKey } from "./tree.js";

// A row: { entry, level, pos, setsize } for an entry (pos counts from 1
// among its siblings), or { text, level } for a list's note (empty, or its
// error). An entry whose entry is itself is used as its own row.
export function createTreeModel() {
  // lists by folder key; "" is the root. A list: { entries, text, open }.
  let lists = new Map();
  let rows = null;

  function listOf(key) {
    return lists.get(key) || null;
  }

  // A list's rows are made once: opening a folder beside a large one
  // copies the large one's rows instead of making them again.
  function rowsOf(list, level) {
    if (!list.rows || list.rowsLevel !== level) {
      const { entries } = list;
      const setsize = entries.length;
      const rows = new Array(setsize);
      for (let i = 0; i < setsize; i++) {
        const entry = entries[i];
        if (entry.entry === entry) {
          // a record that is its own row (listing.js): no object made
          entry.level = level;
          entry.pos = i + 1;
          entry.setsize = setsize;
          rows[i] = entry;
        } else {
          rows[i] = { entry, level, pos: i + 1, setsize };
        }
      }
      list.rows = rows;
      list.rowsLevel = level;
    }
    return list.rows;
  }

  function flatten(out, key, level) {
    const list = listOf(key);
    if (!list) return;
    if (list.text !== null) {
      out.push({ text: list.text, level });
      return;
    }
    const listRows = rowsOf(list, level);
    for (let i = 0; i < listRows.length; i++) {
      const row = listRows[i];
      const { entry } = row;
      out.push(row);
      if (entry.dir) {
        const sub = listOf(treeKey(entry.path));
        if (sub && sub.open) flatten(out, treeKey(entry.path), level + 1);
      }
    }
  }

  return {
    // Forgets everything: a new folder.
    reset() {
      lists = new Map();
      rows = null;
    },
    // Puts a folder's listing in (folder null: the root). Entries without a
    // path are dropped; an empty list shows emptyText. A folder listed again
    // keeps its open state; its sub-folders start closed.
    setEntries(folder, entries, emptyText) {
      const key = folder === null ? "" : treeKey(folder);
      const kept = (Array.isArray(entries) ? entries : []).filter((e) => e && typeof e.path === "string");
      const before = listOf(key);
      for (const e of kept) if (e.dir) lists.delete(treeKey(e.path));
      lists.set(key, { entries: kept, text: kept.length ? null : emptyText, open: key === "" || !!(before && before.open) });
      rows = null;
    },
    // A folder whose listing failed shows the error as its only row.
    setError(folder, text) {
      const key = folder === null ? "" : treeKey(folder);
      const before = listOf(key);
      lists.set(key, { entries: [], text: String(text), open: key === "" || !!(before && before.open) });
      rows = null;
    },
    isListed(folder) {
      return lists.has(treeKey(folder));
    },
    isOpen(folder) {
      const list = listOf(treeKey(folder));
      return !!(list && list.open);
    },
    // Opens or closes a listed folder; answers whether anything changed.
    setOpen(folder, open) {
      const list = listOf(treeKey(folder));
      if (!list || list.open === !!open) return false;
      list.open = !!open;
      rows = null;
      return true;
    },
    rows() {
      if (!rows) {
        rows = [];
        flatten(rows, "", 0);
      }
      return rows;
    },
    // The row index of path, or -1 when it is not in sight.
    indexOf(path) {
      if (typeof path !== "string") return -1;
      const all = this.rows();
      // the same spelling first: no key made per row, and a row's path
      // (made from its folder and name when listed) is read only when the
      // name already matches
      const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
      for (let i = 0; i < all.length; i++) {
        const e = all[i].entry;
        if (e && e.name === name && e.path === path) return i;
      }
      // a path spelled differently (another case, other separators)
      const want = treeKey(path);
      for (let i = 0; i < all.length; i++) if (all[i].entry && treeKey(all[i].entry.path) === want) return i;
      return -1;
    },
  };
}

// The rows from first to last (inclusive) that a view of height showing
// scrollTop needs, with a few more on each side so small scrolls draw nothing.
export function visibleRange(count, rowHeight, scrollTop, height, spare = 8) {
  if (count <= 0 || rowHeight <= 0) return { first: 0, last: -1 };
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - spare);
  const last = Math.min(count - 1, Math.ceil((scrollTop + Math.max(0, height)) / rowHeight) + spare);
  return { first, last };
}

// The scrollTop that brings row index into a view (to the nearest edge),
// or the current one when it is already in sight.
export function scrollToShow(index, rowHeight, scrollTop, height) {
  const top = index * rowHeight;
  if (top < scrollTop) return top;
  if (top + rowHeight > scrollTop + height) return Math.max(0, top + rowHeight - height);
  return scrollTop;
}

// What a key does on the row at index: { focus: i } moves the focus,
// { open: path } / { close: path } folds a folder, { activate: row } opens
// a file or toggles a folder; null when the key means nothing there.
// Note rows (empty, error) are passed over.
export function treeKeyAction(rows, index, key) {
  const isItem = (i) => i >= 0 && i < rows.length && !!rows[i].entry;
  const step = (from, dir) => {
    for (let i = from + dir; i >= 0 && i < rows.length; i += dir) if (isItem(i)) return i;
    return -1;
  };
  const focus = (i) => (i >= 0 ? { focus: i } : null);
  if (!isItem(index)) {
    if (key === "ArrowDown" || key === "Home") return focus(step(-1, 1));
    if (key === "ArrowUp" || key === "End") return focus(step(rows.length, -1));
    return null;
  }
  const row = rows[index];
  const next = rows[index + 1];
  const isOpenDir = row.entry.dir && !!next && next.level > row.level;
  switch (key) {
    case "ArrowDown":
      return focus(step(index, 1));
    case "ArrowUp":
      return focus(step(index, -1));
    case "Home":
      return focus(step(-1, 1));
    case "End":
      return focus(step(rows.length, -1));
    case "ArrowRight":
      if (!row.entry.dir) return null;
      if (!isOpenDir) return { open: row.entry.path };
      return isItem(index + 1) ? { focus: index + 1 } : null;
    case "ArrowLeft":
      if (isOpenDir) return { close: row.entry.path };
      for (let i = index - 1; i >= 0; i--) if (rows[i].level < row.level) return focus(i);
      return null;
    case "Enter":
      return { activate: row };
    default:
      return null;
  }
}

// Type-ahead: the first row after index (wrapping round) whose name starts
// with typed, ignoring case; -1 when none. With more than one letter the
// row itself counts first, so typing on keeps the row that still fits.
export function typeAheadIndex(rows, index, typed) {
  let want = String(typed).toLocaleLowerCase();
  // one letter typed over and over steps through the rows starting with it
  if (want.length > 1 && [...want].every((c) => c === want[0])) want = want[0];
  if (!want || !rows.length) return -1;
  const n = rows.length;
  const start = index >= 0 && index < n ? index : -1;
  // a letter typed again steps on to the next row starting with it
  const from = want.length > 1 && start >= 0 ? start : start + 1;
  for (let k = 0; k < n; k++) {
    const i = (from + k + n) % n;
    const e = rows[i].entry;
    if (e && String(e.name ?? "").toLocaleLowerCase().startsWith(want)) return i;
  }
  return -1;
}
