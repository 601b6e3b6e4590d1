// Light or dark: the user's explicit choice, else the system's.
import { ctx } from "./ctx.js";
import { saveState } from "./persist.js";

function darkQuery() {
  return typeof window.matchMedia === "function" ? window.matchMedia("(prefers-color-scheme: dark)") : null;
}

export function applyTheme() {
  let theme = ctx.state.theme;
  if (!theme) {
    const q = darkQuery();
    theme = q && q.matches ? "dark" : "light";
  }
  document.documentElement.setAttribute("data-theme", String(theme));
}

export function toggleTheme() {
  const shown = document.documentElement.getAttribute("data-theme");
  ctx.state.theme = shown === "dark" ? "light" : "dark";
  applyTheme();
  saveState();
}

export function watchScheme() {
  const q = darkQuery();
  if (!q) return;
  const follow = () => {
    if (!ctx.state.theme) applyTheme();
  };
  if (typeof q.addEventListener === "function") q.addEventListener("change", follow);
  else if (typeof q.addListener === "function") q.addListener(follow);
}
