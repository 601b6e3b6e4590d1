// Where a link inside a document goes, decided from its address as written.
//   { kind: "anchor", id }          a place in the same document
//   { kind: "file", path, id }      a local file, with the place it names ("" for none)
//   { kind: "refused", error }      a file URL naming another host (no network shares here)
//   { kind: "external", address }   everything else, for the desktop's handler
//   null                            no address: the click is left alone

const decode = (s) => {
  try {
    return decodeURIComponent(s);
  } catch {
    return s;
  }
};

export function linkTarget(href) {
  const address = String(href ?? "");
  if (!address) return null;
  if (address.startsWith("#")) return { kind: "anchor", id: decode(address.slice(1)) };
  if (/^file:/i.test(address)) {
    let url;
    try {
      url = new URL(address);
    } catch {
      return { kind: "refused", error: "not a local file URL: " + address };
    }
    const host = url.hostname.toLowerCase();
    if (host && host !== "localhost") return { kind: "refused", error: "not a local file URL: " + address };
    const path = decode(url.pathname);
    const id = url.hash.length > 1 ? decode(url.hash.slice(1)) : "";
    return { kind: "file", path, id };
  }
  return { kind: "external", address };
}
