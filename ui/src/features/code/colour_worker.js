// The colouring worker (built as code-worker.js beside the page): colours one
// text per message with the page's copy of the library, so that a large file
// never blocks the page, and answers the markup in pieces the page inserts
// one per frame.
import { splitMarkup } from "../../core/code.js";

importScripts("vendor/highlight.js");

self.onmessage = (e) => {
  const { id, text, lang } = e.data || {};
  try {
    const html = self.hljs.highlight(String(text), { language: String(lang), ignoreIllegals: true }).value;
    self.postMessage({ id, pieces: splitMarkup(html) });
  } catch (err) {
    self.postMessage({ id, error: String(err && err.message !== undefined ? err.message : err) });
  }
};
