// The colouring library (highlight.js) is read when a view first needs it:
// executing it before the page's first paint cost every start about 0.1 s,
// and most starts show no code at all.
const LIBRARY = "vendor/highlight.js";

let loading = null;

// The library, loading it once; rejects when its file does not load.
export function highlighter() {
  if (globalThis.hljs) return Promise.resolve(globalThis.hljs);
  if (!loading) {
    loading = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = LIBRARY;
      script.onload = () => (globalThis.hljs ? resolve(globalThis.hljs) : reject(new Error("the colouring library did not load")));
      script.onerror = () => {
        loading = null;
        script.remove();
        reject(new Error("the colouring library did not load"));
      };
      document.head.append(script);
    });
  }
  return loading;
}

// A view built by build() once the library is there (or has failed, when
// build() shows plain text). Until then the view answers for itself only
// destroy() and textReady(), so find searches it again once it stands.
export function viewWithHighlighter(build) {
  if (globalThis.hljs) return build();
  let inner = null;
  let alive = true;
  const make = () => {
    if (alive) inner = build();
  };
  const built = highlighter().then(make, make);
  const own = {
    destroy() {
      alive = false;
      if (inner && typeof inner.destroy === "function") inner.destroy();
    },
    textReady: () => built.then(() => (inner && typeof inner.textReady === "function" ? inner.textReady() : undefined)),
  };
  return new Proxy(own, {
    get: (target, key) => (key in target ? target[key] : inner ? inner[key] : undefined),
    has: (target, key) => key in target || (!!inner && key in inner),
  });
}
