// The sidebar frame: shown or hidden, and its width with the splitter.
import { byId } from "../../ui/dom.js";
import { clampSide, storedSideWidth, DEFAULT_SIDE } from "../../core/layout.js";

export function installSidebar({ settings, commands }) {
  function applySidebar() {
    document.body.classList.toggle("no-side", !settings.state.sidebar);
  }

  function toggleSidebar(show) {
    settings.set("sidebar", show === undefined ? !settings.state.sidebar : !!show);
    applySidebar();
  }

  function applySideWidth() {
    const w = clampSide(storedSideWidth(settings.state.sideWidth), window.innerWidth);
    byId("app").style.setProperty("--side-w", w + "px");
  }

  const splitter = byId("splitter");
  splitter.addEventListener("mousedown", (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    document.body.classList.add("resizing");
    splitter.classList.add("drag");
    const move = (ev) => {
      settings.set("sideWidth", clampSide(ev.clientX, window.innerWidth));
      applySideWidth();
    };
    const up = () => {
      document.body.classList.remove("resizing");
      splitter.classList.remove("drag");
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  });
  splitter.addEventListener("dblclick", () => {
    settings.set("sideWidth", DEFAULT_SIDE);
    applySideWidth();
  });
  // a smaller window narrows the sidebar without changing the stored width
  window.addEventListener("resize", applySideWidth);

  commands.register("toggle-sidebar", toggleSidebar);
  return { applySidebar, applySideWidth };
}
