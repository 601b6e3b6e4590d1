// Element helpers. Nothing here touches the document until called.

export function h(tag, cls, text) {
  const el = document.createElement(tag);
  if (cls) el.className = cls;
  if (text !== null && text !== undefined) el.textContent = String(text);
  return el;
}

export function $(selector) {
  return document.querySelector(selector);
}

export function byId(id) {
  return document.getElementById(id);
}

export function button(label, title, onClick, cls) {
  const b = h("button", cls || null, label);
  b.type = "button";
  if (title) b.title = title;
  // a button that shows only a symbol is read out by its tooltip
  if (title && !/[\p{L}\p{N}]/u.test(String(label))) b.setAttribute("aria-label", title);
  if (onClick) b.addEventListener("click", onClick);
  return b;
}

// A part that scrolls on its own: a named Tab stop, so the arrow keys scroll it.
export function scrollPane(cls, label) {
  const el = h("div", cls);
  el.tabIndex = 0;
  el.setAttribute("role", "region");
  el.setAttribute("aria-label", label);
  return el;
}

// Inputs, text areas and editable elements keep their keys to themselves.
export function isTyping(el) {
  if (!el) return false;
  const tag = el.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || !!el.isContentEditable;
}

// A widget's key is its own: the window's keys never see it, even when the
// focus has left the widget by the time they would.
export function keyUsed(e) {
  e.preventDefault();
  e.stopPropagation();
}
