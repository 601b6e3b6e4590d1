// A folder listing as the host sends it (the folder once, then its entries
// as columns: see host/shell/listing_answer.hpp), read into small entry
// records in display order. Records are made a slice at a time, so a folder
// of 100,000 entries never holds the page's thread for long.
import { joinPath } from "./paths.js";

// The record class of one listing: name, path, dir (a folder), and for a
// file its kind, size and url (its address, made when first read). The
// folder's address is the class's, not each record's.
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
    }
    get url() {
      return this.dir ? undefined : urlPrefix + encodeURIComponent(this.name);
    }
  };
}

const text = (v) => (typeof v === "string" ? v : "");

// { dir, parent, count, entries(from, to) } for answer; an answer of any
// other shape reads as an empty folder.
export function listingReader(answer) {
  const a = answer && typeof answer === "object" ? answer : {};
  const dir = text(a.dir);
  const Entry = entryClass(dir, text(a.base));
  const names = text(a.names) ? text(a.names).split("/") : [];
  const folders = Number.isInteger(a.folders) && a.folders >= 0 ? Math.min(a.folders, names.length) : 0;
  const kinds = Array.isArray(a.kinds) ? a.kinds.map(text) : [];
  const kindOf = text(a.kindOf);
  const sizes = Array.isArray(a.sizes) ? a.sizes : [];
  const count = Math.min(names.length, folders + kindOf.length);
  return {
    dir,
    parent: text(a.parent),
    count,
    entries(from = 0, to = count) {
      const out = [];
      for (let i = Math.max(0, from), end = Math.min(to, count); i < end; i++) {
        if (i < folders) {
          out.push(new Entry(names[i], true));
        } else {
          const f = i - folders;
          const size = sizes[f];
          out.push(new Entry(names[i], false, kinds[kindOf.charCodeAt(f) - 48] || "other", typeof size === "number" ? size : 0));
        }
      }
      return out;
    },
  };
}
