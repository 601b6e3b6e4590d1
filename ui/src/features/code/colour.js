// Colouring a text: in the page for small texts, in the colouring worker for
// large ones (colouring 1.5 MB in the page blocks it for seconds). The worker
// starts at the first large text and serves every later one.
import { hasLibrary, splitMarkup } from "../../core/code.js";

// Below this many characters colouring in the page takes a few tens of ms.
export const PAGE_LIMIT = 100000;

let worker = null; // null: not tried; false: unavailable
let nextId = 1;
const waiting = new Map(); // id -> { resolve, reject }

function failAll(why) {
  for (const w of waiting.values()) w.reject(new Error(why));
  waiting.clear();
}

function getWorker() {
  if (worker !== null) return worker;
  try {
    worker = new Worker("code-worker.js");
    worker.onmessage = (e) => {
      const { id, pieces, error } = e.data || {};
      const w = waiting.get(id);
      if (!w) return;
      waiting.delete(id);
      if (Array.isArray(pieces)) w.resolve(pieces);
      else w.reject(new Error(error || "colouring failed"));
    };
    worker.onerror = (e) => {
      e.preventDefault();
      worker.terminate();
      worker = false;
      failAll("the colouring worker stopped");
    };
  } catch {
    worker = false;
  }
  return worker;
}

// Colours synchronously; throws what the library throws.
export function colourNow(text, lang, lib = globalThis.hljs) {
  return lib.highlight(text, { language: lang, ignoreIllegals: true }).value;
}

// The coloured markup in pieces, or a rejection when the library fails.
export function colourLater(text, lang, lib = globalThis.hljs) {
  const w = getWorker();
  if (!w) {
    return new Promise((resolve) => setTimeout(resolve, 0)).then(() => splitMarkup(colourNow(text, lang, lib)));
  }
  const id = nextId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    w.postMessage({ id, text, lang });
  });
}

export function knowsGrammar(lang, lib = globalThis.hljs) {
  if (!hasLibrary(lib)) return false;
  try {
    return typeof lib.getLanguage !== "function" || !!lib.getLanguage(lang);
  } catch {
    return false;
  }
}
