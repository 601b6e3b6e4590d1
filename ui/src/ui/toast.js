// The one short message at the bottom right.
import { byId } from "./dom.js";
import { errText } from "./host.js";

let timer = null;

export function toast(msg, err) {
  const el = byId("toast");
  if (!el) return;
  el.textContent = String(msg);
  el.classList.toggle("err", !!err);
  el.classList.remove("hidden");
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    el.classList.add("hidden");
  }, err ? 6000 : 2800);
}

// The error text of a failed call, as an error toast.
export function toastError(e, prefix) {
  toast((prefix || "") + errText(e), true);
}
