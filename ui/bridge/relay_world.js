// Injected by the host at the start of every page document, in a script
// world of its own: the only world that can reach the host's message
// handler. Relays the calls of the page at pageURL and nothing else. The host
// appends the call "(window, document, handlerName, pageURL)".
(function installRelay(win, doc, handlerName, pageURL) {
  if (win.top !== win) return;
  const post = win.webkit.messageHandlers[handlerName];
  const answer = (id, ok, body) => {
    doc.dispatchEvent(new CustomEvent("fq-host-answer-id", { detail: id + ":" + (ok ? "1" : "0") }));
    doc.dispatchEvent(new CustomEvent("fq-host-answer", { detail: body }));
  };
  // A call is "<id>\n<JSON message>".
  doc.addEventListener("fq-host-call", (e) => {
    if (win.location.href.split("#")[0] !== pageURL) return;
    const d = e.detail;
    if (typeof d !== "string") return;
    const nl = d.indexOf("\n");
    const id = Number(d.slice(0, nl));
    if (nl < 0 || !Number.isSafeInteger(id)) return;
    post.postMessage(d.slice(nl + 1)).then(
      (value) => answer(id, true, String(value)),
      (err) => answer(id, false, err && err.message !== undefined ? String(err.message) : String(err)),
    );
  });
})
