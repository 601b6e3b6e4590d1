// The extension catalogue: kind, colouring language and label by extension
// (with its dot, lower case), filled from the host's table of file kinds.
import { base, extOfName } from "./paths.js";

export const extKind = new Map();
export const extLang = new Map();
export const extLabel = new Map();

export function fillCatalogue(result) {
  extKind.clear();
  extLang.clear();
  extLabel.clear();
  const rows = result && Array.isArray(result.types) ? result.types : [];
  for (const row of rows) {
    if (!row || typeof row.ext !== "string") continue;
    const ext = row.ext.toLowerCase();
    if (row.kind) extKind.set(ext, String(row.kind));
    if (row.label) extLabel.set(ext, String(row.label));
    if (row.lang) extLang.set(ext, String(row.lang));
  }
}

export function kindOfName(path) {
  return extKind.get(extOfName(base(path))) || "other";
}

export function langOf(name) {
  return extLang.get(extOfName(name)) || "";
}

// The icon kind of a sidebar entry: "folder", else the catalogue's kind of
// its name, else what the listing said.
export function entryKind(entry) {
  if (entry.dir) return "folder";
  const kind = kindOfName(String(entry.path ?? entry.name ?? ""));
  if (kind !== "other") return kind;
  return typeof entry.kind === "string" && entry.kind ? entry.kind : "other";
}
