// The folder search's answer as rows for the sidebar: groups, relative
// paths, the marked line and the closing notes. Pure, so its rules are
// tested without a page.
import { norm, isPosix, base, sepOf } from "./paths.js";
import { esc } from "./format.js";
import { occurrences } from "./find.js";

export const MIN_QUERY = 2;
export const NO_FOLDER = "Open a folder first (\u{1F4C1} above).";

// The path as shown under its folder: without the folder and its separator
// when it lies inside, else the whole path. POSIX paths keep their case.
export function relPath(folder, path) {
  const p = norm(path);
  const f = folder ? norm(folder) : "";
  if (!f) return p;
  const sep = sepOf(f);
  const prefix = f.endsWith(sep) ? f : f + sep;
  const inside = isPosix(f) ? p.startsWith(prefix) : p.toLowerCase().startsWith(prefix.toLowerCase());
  return inside && p.length > prefix.length ? p.slice(prefix.length) : p;
}

// The line as markup, every part escaped, with its first occurrence of the
// query (ignoring case) in a mark.
export function markFirst(text, query) {
  const s = String(text ?? "");
  const [first] = occurrences(s, query, 1);
  if (!first) return esc(s);
  const [a, b] = first;
  return esc(s.slice(0, a)) + "<mark>" + esc(s.slice(a, b)) + "</mark>" + esc(s.slice(b));
}

export function nothingFound(query, folder) {
  const f = norm(folder);
  return 'Nothing found for "' + query + '" in ' + (base(f) || f);
}

export function truncatedNote(hits) {
  return "Showing the first " + hits + " matches; narrow the search.";
}

// The rows to draw for an answer: groups with their hits, then the notes.
// A hit: { path (its tooltip), label (relative path and line), html (the
// marked line, text hits only) }.
export function searchRows(answer, query, folder) {
  const files = Array.isArray(answer?.files) ? answer.files : [];
  const hits = Array.isArray(answer?.hits) ? answer.hits : [];
  const row = (hit, withText) => {
    const path = String(hit?.path ?? "");
    const line = Number(hit?.line) > 0 ? ":" + hit.line : "";
    const out = { path, label: relPath(folder, path) + line };
    if (withText) out.html = markFirst(hit?.text ?? "", query);
    return out;
  };
  const groups = [];
  if (files.length) groups.push({ title: "File names (" + files.length + ")", hits: files.map((x) => row(x, false)) });
  if (hits.length) groups.push({ title: "Text matches (" + hits.length + ")", hits: hits.map((x) => row(x, true)) });
  const notes = [];
  if (!files.length && !hits.length) notes.push(nothingFound(query, folder));
  if (answer?.truncated) notes.push(truncatedNote(hits.length));
  return { groups, notes };
}
