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
  doc.addEventListener("fq-host-answer", (e) => {
    if (typeof e.detail !== "string") return;
    let a;
    try { a = JSON.parse(e.detail); } catch (_) { return; }
    const p = pending.get(a.id);
    if (!p) return;
    pending.delete(a.id);
    if (a.ok) {
      let v;
      try { v = JSON.parse(a.value); } catch (err) { p.reject(String(err)); return; }
      p.resolve(v);
    } else {
      p.reject(String(a.error));
    }
  });
  for (const name of )JS" + list + R"JS() {
    const fn = function (...args) {
      return new Promise((resolve, reject) => {
        const id = next++;
        pending.set(id, { resolve, reject });
        const detail = JSON.stringify({ id, message: JSON.stringify({ name, args }) });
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
  const answer = (id, fields) => {
    doc.dispatchEvent(new CustomEvent("fq-host-answer", { detail: JSON.stringify(Object.assign({ id }, fields)) }));
  };
  doc.addEventListener("fq-host-call", (e) => {
    if (location.href.split("#")[0] !== page) return;
    if (typeof e.detail !== "string") return;
    let call;
    try { call = JSON.parse(e.detail); } catch (_) { return; }
    if (typeof call.id !== "number" || typeof call.message !== "string") return;
    post.postMessage(call.message).then(
      (value) => answer(call.id, { ok: true, value }),
      (err) => answer(call.id, { ok: false, error: err && err.message !== undefined ? err.message : String(err) }));
  });
})();)JS";
}

}  // namespace fq
