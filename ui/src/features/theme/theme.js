// Light or dark: the user's explicit choice, else the system's.

function darkQuery() {
  return typeof window.matchMedia === "function" ? window.matchMedia("(prefers-color-scheme: dark)") : null;
}

export function installTheme({ settings, commands }) {
  function applyTheme() {
    let theme = settings.state.theme;
    if (!theme) {
      const q = darkQuery();
      theme = q && q.matches ? "dark" : "light";
    }
    document.documentElement.setAttribute("data-theme", String(theme));
  }

  function watchScheme() {
    const q = darkQuery();
    if (!q) return;
    const follow = () => {
      if (!settings.state.theme) applyTheme();
    };
    if (typeof q.addEventListener === "function") q.addEventListener("change", follow);
    else if (typeof q.addListener === "function") q.addListener(follow);
  }

  commands.register("toggle-theme", () => {
    const shown = document.documentElement.getAttribute("data-theme");
    settings.set("theme", shown === "dark" ? "light" : "dark");
    applyTheme();
  });
  return { applyTheme, watchScheme };
}
