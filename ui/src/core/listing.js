// A folder listing as the host sends it (the folder once, then its entries
// as columns: see host/shell/listing_answer.hpp), read into small entry
// records in display order. Records are made a slice at a time, so a folder
// of 100,000 entries never holds the page's thread for long.
import { joinPath } from "./paths.js";

// The record class of one listing: name, path, dir (a folder), and for a
// file its kind, size and url (its address, made when first read). The
// folder's address is the class's, not each record's. A record is also its
// own row of the tree (entry, level, pos, setsize: see treemodel.js), so a
// large folder's rows cost no objects of their own.
function entryClass(dir, base) {
  const prefix = joinPath(dir, "");
  const urlPrefix = base.endsWith("/") ? base : base + "/";
  return class ListedEntry {
    constructor(name, isDir, kind, size) {
      this.name = name;
      this.path = prefix + name;
      this.dir = isDir;
      if (!isDir) {
        this.kind = kind;
        this.size = size;
      }
      this.level = 0;
      this.pos = 0;
      this.setsize = 0;
    }
    get entry() {
      return this;
    }
    get url() {
      return this.dir ? undefined : urlPrefix + encodeURIComponent(this.name);
    }
  };
}

const text = (v) => (typeof v === "string" ? v : "");

// { dir, parent, count, entries(from, to) } for answer; an answer of any
// other shape reads as an empty folder. Names are cut from the names text
// as slices ask for them, so reading the slices in order costs no more
// than reading the whole at once.
export function listingReader(answer) {
  const a = answer && typeof answer === "object" ? answer : {};
  const dir = text(a.dir);
  const Entry = entryClass(dir, text(a.base));
  const names = text(a.names);
  const kinds = Array.isArray(a.kinds) ? a.kinds.map(text) : [];
  const kindOf = text(a.kindOf);
  const sizes = Array.isArray(a.sizes) ? a.sizes : [];
  let nameCount = 0;
  if (names) for (let at = -1; at < names.length; at = nameEnd(names, at + 1)) nameCount++;
  const folders = Number.isInteger(a.folders) && a.folders >= 0 ? Math.min(a.folders, nameCount) : 0;
  const count = Math.min(nameCount, folders + kindOf.length);
  // where the next name starts, and its index
  let cursor = { index: 0, at: 0 };
  return {
    dir,
    parent: text(a.parent),
    count,
    entries(from = 0, to = count) {
      const out = [];
      const first = Math.max(0, from);
      if (first < cursor.index) cursor = { index: 0, at: 0 };
      let { index, at } = cursor;
      for (; index < first; index++) at = nameEnd(names, at) + 1;
      for (const end = Math.min(to, count); index < end; index++) {
        const stop = nameEnd(names, at);
        const name = names.slice(at, stop);
        at = stop + 1;
        if (index < folders) {
          out.push(new Entry(name, true));
        } else {
          const f = index - folders;
          const size = sizes[f];
          out.push(new Entry(name, false, kinds[kindOf.charCodeAt(f) - 48] || "other", typeof size === "number" ? size : 0));
        }
      }
      cursor = { index, at };
      return out;
    },
  };
}

// The end of the name starting at at: the next "/" or the text's end.
function nameEnd(names, at) {
  const slash = names.indexOf("/", at);
  return slash < 0 ? names.length : slash;
}
