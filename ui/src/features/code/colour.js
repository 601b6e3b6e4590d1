// Colouring a text: in the page for small texts, in workers for large ones
// (colouring 1.5 MB in the page blocks it for seconds). The workers are built
// from a blob holding the library's own file, read through the host since the
// page may not fetch file URLs, and this module's worker routine; they start
// at the first large text and serve every later one. A long text is cut in
// two and the halves coloured at once, one per worker.
import { callHost } from "../../ui/host.js";
import {
  hasLibrary, splitMarkup, BLOCK_LINES, HALVES_LIMIT, seamOf, joinHalves, DETECT_LANGS, DETECT_BUDGET, detectSample,
  acceptDetection, detectIn,
} from "../../core/code.js";

// Below this many characters colouring in the page takes a few tens of ms.
export const PAGE_LIMIT = 100000;
const WORKERS = 2;

let pool = null; // a promise of the workers, an empty list when there are none
let running = null; // the workers once they run, so a text is posted at once
let nextId = 1;
const waiting = new Map(); // id -> { resolve, reject }

// Runs inside a worker, after the library; split is splitMarkup.
function workerMain(split) {
  self.onmessage = (e) => {
    const { id, text, lang, lines } = e.data || {};
    try {
      const r = hljs.highlight(String(text), { language: String(lang), ignoreIllegals: true });
      // ended outside every construct: a text after it may be coloured on its own
      const closed = r._top !== undefined && r._top === hljs.getLanguage(String(lang));
      self.postMessage({ id, pieces: split(r.value, lines), closed });
    } catch (err) {
      self.postMessage({ id, error: String(err && err.message !== undefined ? err.message : err) });
    }
  };
}

function failAll(why) {
  for (const w of waiting.values()) w.reject(new Error(why));
  waiting.clear();
}

// The library's own file, read once for every worker.
let library = null;
function librarySource() {
  if (!library) {
    const url = new URL("vendor/highlight.js", location.href);
    // the page's own scheme answers a fetch; a page read from a file asks the host
    library =
      url.protocol === "file:"
        ? callHost("lkLoad", decodeURIComponent(url.pathname)).then((lib) => String(lib.content))
        : fetch(url).then((r) => (r.ok ? r.text() : Promise.reject(new Error("highlight.js: " + r.status))));
    library.catch(() => (library = null));
  }
  return library;
}

const scriptURL = (...parts) => URL.createObjectURL(new Blob([parts.join("\n")], { type: "text/javascript" }));

async function startWorkers() {
  const url = scriptURL(await librarySource(), "(" + workerMain.toString() + ")(" + splitMarkup.toString() + ");");
  const list = [];
  for (let i = 0; i < WORKERS; i++) {
    const w = new Worker(url);
    w.onmessage = (e) => {
      const { id, pieces, closed, error } = e.data || {};
      const entry = waiting.get(id);
      if (!entry) return;
      waiting.delete(id);
      if (Array.isArray(pieces)) entry.resolve({ pieces, closed: !!closed });
      else entry.reject(new Error(error || "colouring failed"));
    };
    // one stopping stops all: later texts are coloured in the page
    w.onerror = (e) => {
      e.preventDefault();
      for (const x of list) x.terminate();
      pool = Promise.resolve([]);
      running = null;
      failAll("the colouring worker stopped");
    };
    list.push(w);
  }
  running = list;
  return list;
}

function getWorkers() {
  if (!pool) pool = startWorkers().catch(() => []);
  return pool;
}

function post(w, text, lang) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    w.postMessage({ id, text, lang, lines: BLOCK_LINES });
  });
}

// Colours synchronously; throws what the library throws.
export function colourNow(text, lang, lib = globalThis.hljs) {
  return lib.highlight(text, { language: lang, ignoreIllegals: true }).value;
}

// The coloured markup in pieces of BLOCK_LINES lines, or a rejection when the
// library fails. Running workers have the text before this returns, so they
// colour while the caller builds the view. Without workers the page colours
// it itself, after the view is shown.
export function colourLater(text, lang, lib = globalThis.hljs) {
  const inPage = () => splitMarkup(colourNow(text, lang, lib), BLOCK_LINES);
  const whole = (w) => post(w, text, lang).then((r) => r.pieces);
  const go = (list) => {
    if (!list.length) return inPage();
    const seam = list.length > 1 && text.length >= HALVES_LIMIT ? seamOf(text, BLOCK_LINES) : null;
    if (!seam) return whole(list[0]);
    const head = post(list[0], text.slice(0, seam.at), lang);
    const tail = post(list[1], text.slice(seam.at), lang);
    // a head ending inside a comment or string leaves the tail's colours wrong: the whole text then
    return Promise.all([head, tail]).then(
      ([a, b]) => joinHalves(a, b, seam.blocks) || (running ? whole(running[0]) : inPage()),
    );
  };
  return running ? go(running) : getWorkers().then(go);
}

export function knowsGrammar(lang, lib = globalThis.hljs) {
  if (!hasLibrary(lib)) return false;
  try {
    return typeof lib.getLanguage !== "function" || !!lib.getLanguage(lang);
  } catch {
    return false;
  }
}

// Detecting a language runs in a worker of its own, one text at a time, and
// counts as "none" when it takes longer than its budget (DETECT_BUDGET): the
// worker is then ended (a grammar deep in a long match cannot be interrupted
// otherwise) and a new one serves the next text. Ending it leaves the
// colouring workers be.
const KEPT_ANSWERS = 16;
const START_LIMIT = 30000;

// Runs inside the detection worker, after the library; detect is detectIn.
// The grammars are built before the worker counts as ready (the first
// detection took ten times the next), so the budget goes to the text.
function detectMain(detect, langs) {
  try {
    detect(hljs, "let x = 1; // warm up\n".repeat(4), langs);
  } catch {
    // the text shows whether they work
  }
  self.onmessage = (e) => {
    const { id, sample } = e.data || {};
    let r = null;
    try {
      r = detect(hljs, String(sample), langs);
    } catch {
      // no language
    }
    self.postMessage({ id, language: (r && r.language) || "", relevance: (r && Number(r.relevance)) || 0 });
  };
  self.postMessage({ ready: true });
}

let detectURL = null; // a promise of the worker's script
let detector = null; // { worker, ready } while one runs
let detectQueue = Promise.resolve();
const answers = new Map(); // sample -> language ("" for none), the latest few

function startDetector() {
  if (!detectURL) {
    const main = "(" + detectMain.toString() + ")(" + detectIn.toString() + ", " + JSON.stringify(DETECT_LANGS) + ");";
    detectURL = librarySource().then((lib) => scriptURL(lib, main));
    detectURL.catch(() => (detectURL = null));
  }
  const d = { worker: null, ready: null };
  // a worker that never gets ready must not hold every later text
  d.ready = detectURL.then(
    (url) =>
      new Promise((resolve, reject) => {
        const late = setTimeout(() => reject(new Error("the detection worker did not start")), START_LIMIT);
        d.worker = new Worker(url);
        d.worker.onmessage = (e) => {
          if (!e.data || !e.data.ready) return;
          clearTimeout(late);
          resolve();
        };
        d.worker.onerror = (e) => {
          e.preventDefault();
          clearTimeout(late);
          reject(new Error("the detection worker stopped"));
        };
      }),
  );
  return d;
}

function stopDetector(d) {
  if (d.worker) d.worker.terminate();
  if (detector === d) detector = null;
}

function remember(sample, lang) {
  answers.delete(sample);
  answers.set(sample, lang);
  if (answers.size > KEPT_ANSWERS) answers.delete(answers.keys().next().value);
}

// One sample through the worker: its language, "" for none, over budget or on any failure.
async function detectOne(sample, budget) {
  if (!detector) detector = startDetector();
  const d = detector;
  try {
    await d.ready;
  } catch {
    stopDetector(d);
    return "";
  }
  const id = nextId++;
  return new Promise((resolve) => {
    const end = (lang) => {
      clearTimeout(timer);
      d.worker.onmessage = null;
      d.worker.onerror = (e) => e.preventDefault();
      resolve(lang);
    };
    const timer = setTimeout(() => {
      stopDetector(d);
      end("");
    }, budget);
    d.worker.onmessage = (e) => {
      if (e.data && e.data.id === id) end(acceptDetection(e.data, sample.length));
    };
    d.worker.onerror = (e) => {
      e.preventDefault();
      stopDetector(d);
      end("");
    };
    d.worker.postMessage({ id, sample });
  });
}

// What an earlier detection answered for this text, or undefined.
export function detectedBefore(text) {
  const sample = detectSample(text);
  return sample ? answers.get(sample) : "";
}

// The language of a text by its content, never on the page's thread.
export function detectLater(text, budget = DETECT_BUDGET) {
  const sample = detectSample(text);
  if (!sample) return Promise.resolve("");
  if (answers.has(sample)) return Promise.resolve(answers.get(sample));
  const run = detectQueue.then(() => (answers.has(sample) ? answers.get(sample) : detectOne(sample, budget)));
  detectQueue = run.then(
    (lang) => remember(sample, lang),
    () => {},
  );
  return run.catch(() => "");
}
