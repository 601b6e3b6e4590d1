// Colouring a text: in the page for small texts, in a worker for large ones
// (colouring 1.5 MB in the page blocks it for seconds). The worker is built
// from a blob holding the library's own file, read through the host since the
// page may not fetch file URLs, and this module's worker routine; it starts at
// the first large text and serves every later one.
import { callHost } from "../../ui/host.js";
import { hasLibrary, splitMarkup, BLOCK_LINES } from "../../core/code.js";

// Below this many characters colouring in the page takes a few tens of ms.
export const PAGE_LIMIT = 100000;

let worker = null; // a promise of the worker, or of null when there is none
let running = null; // the worker once it runs, so a text is posted at once
let nextId = 1;
const waiting = new Map(); // id -> { resolve, reject }

// Runs inside the worker, after the library; split is splitMarkup.
function workerMain(split) {
  self.onmessage = (e) => {
    const { id, text, lang, lines } = e.data || {};
    try {
      const html = hljs.highlight(String(text), { language: String(lang), ignoreIllegals: true }).value;
      self.postMessage({ id, pieces: split(html, lines) });
    } catch (err) {
      self.postMessage({ id, error: String(err && err.message !== undefined ? err.message : err) });
    }
  };
}

function failAll(why) {
  for (const w of waiting.values()) w.reject(new Error(why));
  waiting.clear();
}

async function startWorker() {
  const libPath = decodeURIComponent(new URL("vendor/highlight.js", location.href).pathname);
  const lib = await callHost("lkLoad", libPath);
  const source = [
    String(lib.content),
    "(" + workerMain.toString() + ")(" + splitMarkup.toString() + ");",
  ].join("\n");
  const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
  const w = new Worker(url);
  w.onmessage = (e) => {
    const { id, pieces, error } = e.data || {};
    const entry = waiting.get(id);
    if (!entry) return;
    waiting.delete(id);
    if (Array.isArray(pieces)) entry.resolve(pieces);
    else entry.reject(new Error(error || "colouring failed"));
  };
  w.onerror = (e) => {
    e.preventDefault();
    w.terminate();
    worker = Promise.resolve(null);
    running = null;
    failAll("the colouring worker stopped");
  };
  running = w;
  return w;
}

function getWorker() {
  if (!worker) worker = startWorker().catch(() => null);
  return worker;
}

// Colours synchronously; throws what the library throws.
export function colourNow(text, lang, lib = globalThis.hljs) {
  return lib.highlight(text, { language: lang, ignoreIllegals: true }).value;
}

function post(w, text, lang) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    w.postMessage({ id, text, lang, lines: BLOCK_LINES });
  });
}

// The coloured markup in pieces of BLOCK_LINES lines, or a rejection when the
// library fails. A running worker has the text before this returns, so it
// colours while the caller builds the view. Without a worker the page colours
// it itself, after the view is shown.
export function colourLater(text, lang, lib = globalThis.hljs) {
  if (running) return post(running, text, lang);
  return getWorker().then((w) => (w ? post(w, text, lang) : splitMarkup(colourNow(text, lang, lib), BLOCK_LINES)));
}

export function knowsGrammar(lang, lib = globalThis.hljs) {
  if (!hasLibrary(lib)) return false;
  try {
    return typeof lib.getLanguage !== "function" || !!lib.getLanguage(lang);
  } catch {
    return false;
  }
}
