// Rules of the sidebar's folder tree, apart from its elements.
import { norm, isPosix, sepOf } from "./paths.js";

// The key a folder or file is found by: Windows paths ignore case, POSIX
// paths keep it.
export function treeKey(p) {
  const n = norm(p);
  return isPosix(n) ? n : n.toLowerCase();
}

// The folders to open, from the top down, so that path shows in the tree of
// folder; null when path is not inside folder.
export function revealChain(folder, path) {
  const root = folder ? norm(folder) : "";
  if (!root) return null;
  const p = norm(path);
  const sep = sepOf(root);
  const prefix = root.endsWith(sep) ? root : root + sep;
  if (!treeKey(p).startsWith(treeKey(prefix))) return null;
  const parts = p.slice(prefix.length).split(sep);
  const chain = [];
  let at = root;
  for (const segment of parts.slice(0, -1)) {
    at = at.endsWith(sep) ? at + segment : at + sep + segment;
    chain.push(at);
  }
  return chain;
}

export function emptyListText(allFiles) {
  return allFiles ? "Empty folder" : "No documents here";
}

// The folder the host answered for a listing, else the asked one.
export function listedFolder(listing, asked) {
  return listing && typeof listing.dir === "string" && listing.dir ? listing.dir : norm(asked);
}
