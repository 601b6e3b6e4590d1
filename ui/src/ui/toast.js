// The one short message at the bottom right, read out by screen readers
// through the page's live region.
import { byId } from "./dom.js";
import { errText } from "./host.js";

let timer = null;

// Says a message to screen readers only. The same text twice in a row is
// said twice: the region is emptied first.
export function announce(msg) {
  const el = byId("live");
  if (!el) return;
  el.textContent = "";
  setTimeout(() => {
    el.textContent = String(msg);
  }, 50);
}

export function toast(msg, err) {
  const el = byId("toast");
  if (!el) return;
  el.textContent = String(msg);
  announce(msg);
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
