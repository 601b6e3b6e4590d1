// The sidebar frame: shown or hidden, and its width with the splitter.
import { ctx } from "./ctx.js";
import { byId } from "./dom.js";
import { saveState } from "./persist.js";
import { clampSide, storedSideWidth, DEFAULT_SIDE } from "./layout.js";

export function applySidebar() {
  document.body.classList.toggle("no-side", !ctx.state.sidebar);
}

export function toggleSidebar(show) {
  ctx.state.sidebar = show === undefined ? !ctx.state.sidebar : !!show;
  applySidebar();
  saveState();
}

export function applySideWidth() {
  const w = clampSide(storedSideWidth(ctx.state.sideWidth), window.innerWidth);
  byId("app").style.setProperty("--side-w", w + "px");
}

export function wireSplitter() {
  const splitter = byId("splitter");
  splitter.addEventListener("mousedown", (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    document.body.classList.add("resizing");
    splitter.classList.add("drag");
    const move = (ev) => {
      ctx.state.sideWidth = clampSide(ev.clientX, window.innerWidth);
      applySideWidth();
    };
    const up = () => {
      document.body.classList.remove("resizing");
      splitter.classList.remove("drag");
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
      saveState();
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  });
  splitter.addEventListener("dblclick", () => {
    ctx.state.sideWidth = DEFAULT_SIDE;
    applySideWidth();
    saveState();
  });
  // a smaller window narrows the sidebar without changing the stored width
  window.addEventListener("resize", applySideWidth);
}
