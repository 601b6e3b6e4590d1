// Path helpers shared by every part of the page. A path that begins with "/"
// is a POSIX path: kept as written and compared with letter case, because
// Linux file names are case-sensitive. Anything else is taken as a Windows
// path: slashes become backslashes and comparison ignores case.

export function isPosix(p) {
  return typeof p === "string" && p.startsWith("/");
}

export function norm(p) {
  if (p === null || p === undefined) return "";
  const s = String(p);
  return s.startsWith("/") ? s : s.replace(/\//g, "\\");
}

export function same(a, b) {
  const x = norm(a);
  const y = norm(b);
  if (isPosix(x) || isPosix(y)) return x === y;
  return x.toLowerCase() === y.toLowerCase();
}

// The separator a path uses once normalised.
export function sepOf(p) {
  return isPosix(norm(p)) ? "/" : "\\";
}

export function base(p) {
  const n = norm(p);
  return n.slice(n.lastIndexOf(sepOf(n)) + 1);
}

// The folder part of a path. A Windows file at a drive root gives the drive
// ("C:"); a POSIX file at the root gives "/" rather than the file itself.
export function dirOf(p) {
  const n = norm(p);
  const sep = sepOf(n);
  const i = n.lastIndexOf(sep);
  if (i > 0) return n.slice(0, i);
  if (sep === "/" && i === 0) return "/";
  return n;
}

export function joinPath(dir, name) {
  const d = norm(dir);
  if (!d) return String(name);
  const sep = sepOf(d);
  return d.endsWith(sep) ? d + name : d + sep + name;
}

// The last extension of a file name: a dot and letters or digits at its end,
// lower-cased; "" when there is none.
export function extOfName(name) {
  const m = /\.[A-Za-z0-9]+$/.exec(String(name ?? ""));
  return m ? m[0].toLowerCase() : "";
}
