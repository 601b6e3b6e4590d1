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
  // An answer is "<id>\n<1|0><JSON text or error text>": one parse of the value, no re-encoding.
  doc.addEventListener("fq-host-answer", (e) => {
    const d = e.detail;
    if (typeof d !== "string") return;
    const nl = d.indexOf("\n");
    const id = Number(d.slice(0, nl));
    const p = pending.get(id);
    if (nl < 0 || !p) return;
    pending.delete(id);
    const body = d.slice(nl + 2);
    if (d[nl + 1] === "1") {
      let v;
      try { v = JSON.parse(body); } catch (err) { p.reject(String(err)); return; }
      p.resolve(v);
    } else {
      p.reject(body);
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
    doc.dispatchEvent(new CustomEvent("fq-host-answer", { detail: id + "\n" + (ok ? "1" : "0") + body }));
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
