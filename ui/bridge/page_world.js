// Injected by the host at the start of every page document, in the page's
// own world, before the page's scripts: defines one global function per host
// function. The host appends the call "(window, document, names)".
// Calls and answers cross to the relay world as DOM events whose detail is
// text, since strings cross script worlds unchanged while objects do not.
(function installHostFunctions(win, doc, names) {
  if (win.top !== win) return;
  const pending = new Map();
  let next = 1;
  // The relay announces an answer's id and outcome, then sends its text; both
  // events are dispatched one right after the other, so the large text is
  // never copied into a combined string.
  let answering = "";
  doc.addEventListener("fq-host-answer-id", (e) => {
    answering = typeof e.detail === "string" ? e.detail : "";
  });
  doc.addEventListener("fq-host-answer", (e) => {
    const head = answering;
    answering = "";
    const colon = head.indexOf(":");
    const id = Number(head.slice(0, colon));
    const p = pending.get(id);
    if (colon < 0 || !p || typeof e.detail !== "string") return;
    pending.delete(id);
    if (head.slice(colon + 1) === "1") {
      let v;
      try {
        v = JSON.parse(e.detail);
      } catch (err) {
        p.reject(String(err));
        return;
      }
      p.resolve(v);
    } else {
      p.reject(e.detail);
    }
  });
  for (const name of names) {
    const fn = function (...args) {
      return new Promise((resolve, reject) => {
        const id = next++;
        pending.set(id, { resolve, reject });
        const detail = id + "\n" + JSON.stringify({ name, args });
        doc.dispatchEvent(new CustomEvent("fq-host-call", { detail }));
      });
    };
    Object.defineProperty(win, name, { value: fn, writable: false, configurable: false, enumerable: false });
  }
})
