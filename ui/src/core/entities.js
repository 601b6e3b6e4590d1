// What a recognised line links to: e-mail and web addresses, coordinates,
// phone numbers, and a street address when nothing else is found. Pure.

export function mapsUrl(text) {
  return "https://www.google.com/maps/search/?api=1&query=" + encodeURIComponent(String(text ?? "").trim());
}

export function webSearchUrl(text) {
  return "https://www.google.com/search?q=" + encodeURIComponent(String(text ?? ""));
}

// Longest first, so ".info" is never cut to ".in".
const TLDS = "com net org io ai in co uk de app dev me info biz us ca au eu qa ae sa edu gov tv xyz site online store shop"
  .split(" ")
  .sort((a, b) => b.length - a.length)
  .join("|");
const URL_CHARS = "[^\\s<>\"')\\]]";

// Tried in this order; an earlier kind wins a place in the line.
const KINDS = [
  {
    kind: "email",
    icon: "\u2709",
    re: /\b[A-Za-z0-9_.+-]+@[A-Za-z0-9_-]+(?:\.[A-Za-z0-9_-]+)+\b/g,
    link: (t) => "mailto:" + t,
    label: (t) => "Write to " + t,
  },
  {
    kind: "url",
    icon: "\uD83C\uDF10",
    re: new RegExp(
      "\\b(?:(?:https?://|www\\.)" + URL_CHARS + "+|[a-z0-9][a-z0-9-]*(?:\\.[a-z0-9-]+)*\\.(?:" + TLDS + ")(?:/" + URL_CHARS + "*)?)",
      "gi",
    ),
    link: (t) => (/^https?:\/\//i.test(t) ? t : "https://" + t),
    label: (t) => "Open " + t,
  },
  {
    kind: "coords",
    icon: "\uD83D\uDCCD",
    re: /-?\d{1,2}\.\d{3,}\s*,\s*-?\d{1,3}\.\d{3,}/g,
    link: (t) => mapsUrl(t.replace(/\s+/g, "")),
    label: (t) => "Show " + t + " on the map",
  },
  {
    kind: "phone",
    icon: "\u260E",
    re: /(?:\+\d{1,3}[\s.-]?)?(?:\(\d{2,5}\)[\s.-]?)?\d{2,5}[\s.-]?\d{3,5}(?:[\s.-]?\d{3,5})?/g,
    test: (t) => {
      const digits = t.replace(/\D/g, "").length;
      return digits >= 7 && digits <= 15 && (/[+()\s.-]/.test(t.trim()) || digits >= 10);
    },
    link: (t) => "tel:" + t.replace(/[^\d+]/g, ""),
    label: (t) => "Call " + t.trim(),
  },
];

const TRAILING = /[.,;:!?)\]]+$/;

export const ADDRESS_WORDS =
  /\b(road|rd|street|st|avenue|ave|lane|ln|nagar|colony|block|sector|floor|flr|building|bldg|tower|plaza|mall|market|junction|jn|po box|p\.o\.|pin|pincode|zip|district|dist|taluk|village|highway|hwy|cross|layout|phase|apartment|apt|suite|ste|near|opp|opposite|chowk|marg|gali|bypass)\b/i;

// Entities of the pattern kinds: { start, end, kind, icon, text, link, label },
// in the order of their start.
export function findEntities(text) {
  const line = String(text ?? "");
  const found = [];
  for (const k of KINDS) {
    k.re.lastIndex = 0;
    for (const m of line.matchAll(k.re)) {
      const t = m[0].replace(TRAILING, "");
      const start = m.index;
      const end = start + t.length;
      if (!t || (k.test && !k.test(t))) continue;
      if (found.some((e) => start < e.end && e.start < end)) continue;
      found.push({ start, end, kind: k.kind, icon: k.icon, text: t, link: k.link(t), label: k.label(t) });
    }
  }
  return found.sort((a, b) => a.start - b.start);
}

// A line without entities that has a digit and an address word is one address.
export function addressEntity(text) {
  const line = String(text ?? "");
  if (!/\d/.test(line) || !ADDRESS_WORDS.test(line)) return null;
  return {
    start: 0,
    end: line.length,
    kind: "address",
    icon: "\uD83D\uDCCD",
    text: line,
    link: mapsUrl(line),
    label: "Find this address on Google Maps",
  };
}

// The line's entities as linkify shows them.
export function lineEntities(text) {
  const found = findEntities(text);
  if (found.length) return found;
  const address = addressEntity(text);
  return address ? [address] : [];
}

// "3 lines, 2 links · en-US"
export function ocrSummary(lineCount, linkCount, lang) {
  let s = lineCount + (lineCount === 1 ? " line" : " lines");
  if (linkCount > 0) s += ", " + linkCount + (linkCount === 1 ? " link" : " links");
  if (lang) s += " \u00b7 " + lang;
  return s;
}

// A mark's place on the picture in percent, or null for a line without a box.
export function markBox(line, width, height) {
  if (!(width > 0 && height > 0 && line && line.w > 0)) return null;
  return {
    left: (line.x / width) * 100,
    top: (line.y / height) * 100,
    width: (line.w / width) * 100,
    height: (line.h / height) * 100,
  };
}
