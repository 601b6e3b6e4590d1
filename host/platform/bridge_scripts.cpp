#include "platform/bridge_scripts.hpp"

#include <nlohmann/json.hpp>

namespace fq {

// Calls travel as DOM events carrying JSON text: strings cross script worlds
// unchanged, while objects would not.
std::string pageWorldScript(const std::vector<std::string>& names) {
    const std::string list = nlohmann::json(names).dump();
    return R"JS((() => {
  if (window.top !== window) return;
  const pending = new Map();
  let next = 1;
  const doc = document;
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
      try { v = JSON.parse(e.detail); } catch (err) { p.reject(String(err)); return; }
      p.resolve(v);
    } else {
      p.reject(e.detail);
    }
  });
  for (const name of )JS" + list + R"JS() {
    const fn = function (...args) {
      return new Promise((resolve, reject) => {
        const id = next++;
        pending.set(id, { resolve, reject });
        const detail = id + "\n" + JSON.stringify({ name, args });
        doc.dispatchEvent(new CustomEvent("fq-host-call", { detail }));
      });
    };
    Object.defineProperty(window, name, { value: fn, writable: false, configurable: false, enumerable: false });
  }
})();)JS";
}

std::string relayWorldScript(const std::string& handlerName, const std::string& pageURL) {
    const std::string handler = nlohmann::json(handlerName).dump();
    const std::string page = nlohmann::json(pageURL).dump();
    return R"JS((() => {
  if (window.top !== window) return;
  const page = )JS" + page + R"JS(;
  const post = window.webkit.messageHandlers[)JS" + handler + R"JS(];
  const doc = document;
  const answer = (id, ok, body) => {
    doc.dispatchEvent(new CustomEvent("fq-host-answer-id", { detail: id + ":" + (ok ? "1" : "0") }));
    doc.dispatchEvent(new CustomEvent("fq-host-answer", { detail: body }));
  };
  // A call is "<id>\n<JSON message>".
  doc.addEventListener("fq-host-call", (e) => {
    if (location.href.split("#")[0] !== page) return;
    const d = e.detail;
    if (typeof d !== "string") return;
    const nl = d.indexOf("\n");
    const id = Number(d.slice(0, nl));
    if (nl < 0 || !Number.isSafeInteger(id)) return;
    post.postMessage(d.slice(nl + 1)).then(
      (value) => answer(id, true, String(value)),
      (err) => answer(id, false, err && err.message !== undefined ? String(err.message) : String(err)));
  });
})();)JS";
}

}  // namespace fq
