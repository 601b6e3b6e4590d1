// Rules of the HTML view apart from its elements.
const MODES = ["raw", "split", "pretty"];
export const COLOUR_LIMIT = 1500000;

export function htmlMode(state) {
  return MODES.includes(state.htmlView) ? state.htmlView : "split";
}

export function usesScripts(text) {
  return /<script[\s>]/i.test(text);
}

export function gutterText(text) {
  const n = text.split("\n").length;
  let out = "";
  for (let i = 1; i <= n; i++) out += i === n ? String(i) : i + "\n";
  return out;
}
