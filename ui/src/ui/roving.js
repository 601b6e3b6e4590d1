// One Tab stop for a group of controls (a toolbar, a list of rows): the
// arrow keys, Home and End move the focus within it, and the item that had
// the focus last is the one Tab comes back to.
import { keyUsed } from "./dom.js";

function usable(el) {
  return !el.classList.contains("hidden") && !el.disabled;
}

function shown(el) {
  return usable(el) && el.getClientRects().length > 0;
}

// activate: what Enter or Space on an item does, for items that are not buttons.
export function roving(container, selector, { vertical = false, horizontal = true, activate = null } = {}) {
  const items = () => Array.from(container.querySelectorAll(selector)).filter(shown);
  const keys = {
    ...(horizontal ? { ArrowLeft: -1, ArrowRight: 1 } : {}),
    ...(vertical ? { ArrowUp: -1, ArrowDown: 1 } : {}),
  };

  // Exactly one shown item is reachable by Tab: the current one while it is
  // shown, else the first.
  function refresh() {
    const all = Array.from(container.querySelectorAll(selector));
    // the group itself may be out of sight now (the welcome while the page starts)
    const visible = all.filter(usable);
    const current = visible.find((el) => el.tabIndex === 0) || visible[0];
    for (const el of all) el.tabIndex = el === current ? 0 : -1;
  }

  function focusItem(el) {
    for (const other of container.querySelectorAll(selector)) other.tabIndex = other === el ? 0 : -1;
    el.focus();
  }

  container.addEventListener("keydown", (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const item = e.target.closest(selector);
    if (!item || !container.contains(item)) return;
    const list = items();
    const at = list.indexOf(item);
    if (at < 0) return;
    if (activate && (e.key === "Enter" || e.key === " ")) {
      keyUsed(e);
      activate(item);
      return;
    }
    let to;
    if (e.key in keys) to = (at + keys[e.key] + list.length) % list.length;
    else if (e.key === "Home") to = 0;
    else if (e.key === "End") to = list.length - 1;
    else return;
    keyUsed(e);
    focusItem(list[to]);
  });
  container.addEventListener("focusin", (e) => {
    const item = e.target.closest(selector);
    if (item && container.contains(item) && item.tabIndex !== 0) focusItem(item);
  });
  refresh();
  return { refresh };
}
