// The File types panel apart from its elements: the groups of the kinds
// table, which boxes start ticked, the heads' states and the texts.

// Rows grouped by category: groups in the order each category first
// appears, rows in table order. Rows without an extension are skipped.
export function groupTypes(result) {
  const rows = result && Array.isArray(result.types) ? result.types : [];
  const groups = [];
  const byName = new Map();
  for (const row of rows) {
    if (!row || typeof row.ext !== "string" || !row.ext) continue;
    const name = typeof row.category === "string" ? row.category : "";
    let group = byName.get(name);
    if (!group) {
      group = { category: name, rows: [] };
      byName.set(name, group);
      groups.push(group);
    }
    group.rows.push(row);
  }
  return groups;
}

// First use (nothing registered) ticks every box; later the registration's state.
export function startsTicked(result, row) {
  if (!result || result.registered !== true) return true;
  return row.associated === true;
}

// A group head for n of m boxes ticked.
export function headState(n, m) {
  if (m > 0 && n === m) return { checked: true, indeterminate: false };
  if (n > 0) return { checked: false, indeterminate: true };
  return { checked: false, indeterminate: false };
}

export function countText(n, m) {
  return n + " of " + m;
}

export function statusText(n, total) {
  return countText(n, total) + " file types selected";
}

export const APPLY_FAILED = "Could not change the file types: ";

export const LEAD = [
  ["", "Tick the file types that should offer Folioquill under "],
  ["b", "Open with"],
  ["", " when you right-click a file in your file manager. Nothing else changes. To make Folioquill the "],
  ["i", "default"],
  ["", " app for a type, open your desktop's default-apps settings below and pick Folioquill there."],
];

export const DEFAULT_APPS_LABEL = "Default apps\u2026";
export const DEFAULT_APPS_TITLE = "Your desktop's settings for default applications";
export const TYPES_TITLE = "File types \u2013 Folioquill";
